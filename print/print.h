// Printing: the print dialog and the rendering of the plot as HP PCL raster
// graphics for the printer or a file (arrives later; the workspace's print
// command calls print_dialog, which until then returns at once).
#pragma once

void print_dialog();
