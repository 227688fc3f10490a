#include "print/print.h"

// The print dialog arrives with the printing work; the workspace's F8 redraws
// and goes on until then.
void print_dialog() {}
