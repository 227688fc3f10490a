// Every page of the function-key bar, as static tables. Byte 0x18 in a key
// name is the up-arrow glyph (Shift, or the Up key alone), 0x19 the
// down-arrow glyph (the Down key).
#include "ui/ui.h"

namespace {
// Fills the cells that have no caption. draw_bar_key takes strlen of each cell it draws, so a null
// pointer would not do there.
constexpr const char* E = "";
}

// With no keys, draw_key_bar returns before it divides by the key count, and key_bar_click answers
// KEY_ENTER. read_line waits with this page, so a click on the bottom band counts as Enter.
const KeyBar BAR_EMPTY = {
    0, 0,
    {{E, E, E, E, E, E, E, E, E, E, E, E},
     {E, E, E, E, E, E, E, E, E, E, E, E},
     {E, E, E, E, E, E, E, E, E, E, E, E}},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

// Column i of the three caption rows and entry i of the codes describe one key, so they must move
// together. The arrow byte stands in a string of its own because a hex escape takes in every hex
// digit after it: joined to "F3", the F and the 3 would become part of the number.
const KeyBar BAR_WORKSPACE_1 = {
    11, 3,
    {{"F1", "F3", "\x18" "F3", "F4", "\x18" "F4", "F7", "F9", "\x18" "F9", "F10", "Esc", "Gray +", E},
     {"Help", "Actv", "Hide/", "Switch", "Switch", "Find", "Clear", "Clear", "Update", "File", "More", E},
     {E, "only", "Show", "frwrd", "back", "match", "actv", "all", "screen", "menu", "menu", E}},
    {KEY_F1, KEY_F3, KEY_SHIFT_F3, KEY_F4, KEY_SHIFT_F4, KEY_F7, KEY_F9, KEY_SHIFT_F9, KEY_F10, KEY_ESC, KEY_GRAY_PLUS, 0}};

// The Shift+keypad keys answer the key word of the keypad digit.
const KeyBar BAR_WORKSPACE_2 = {
    11, 3,
    {{"\x18", "\x19", "\x18" "PgUp", "\x18" "PgDn", "\x18" "Up", "\x18" "Home", "\x18" "Down",
      "\x18" "End", "<-", "->", "Gray +", E},
     {"Up", "Down", "Up", "Down", "Expand", "Expand", "Reduce", "Reduce", "Left", "Right", "More", E},
     {"actv", "actv", "all", "all", "actv", "all", "actv", "all", "all", "all", "menu", E}},
    {KEY_UP, KEY_DOWN, KEY_SHIFT_PGUP, KEY_SHIFT_PGDN, KEY_SHIFT_UP, KEY_SHIFT_HOME, KEY_SHIFT_DOWN, KEY_SHIFT_END, KEY_LEFT, KEY_RIGHT, KEY_GRAY_PLUS, 0}};

// The "+" key answers KEY_EQUALS, while "Gray +" has a code of its own and, as on the other two
// workspace pages, sits in the eleventh column.
const KeyBar BAR_WORKSPACE_3 = {
    11, 3,
    {{"+", "-", "\x18" "F1", "F2", "F5", "F6", "\x18" "F6", "F8", "F9", "\x18" "F9", "Gray +", E},
     {"Add", "Sbtrct", "Show", "%Trans/", "Vert", "Actv", "All", "Print", "Clear", "Clear", "More", E},
     {"spctr", "spctr", "found", "Absorb", "cursor", "peaks", "peaks", "spctr", "actv", "all", "menu", E}},
    {KEY_EQUALS, KEY_MINUS, KEY_SHIFT_F1, KEY_F2, KEY_F5, KEY_F6, KEY_SHIFT_F6, KEY_F8, KEY_F9, KEY_SHIFT_F9, KEY_GRAY_PLUS, 0}};

// Valid indexes are 0 to 2; a further page needs a larger array.
const KeyBar* const BAR_WORKSPACE[3] = {&BAR_WORKSPACE_1, &BAR_WORKSPACE_2, &BAR_WORKSPACE_3};

// All twelve columns are in use. On a screen with max_x 639 a click at x = 320 gives 12 * 320 /
// 639 = 6, the seventh column, and so KEY_F7.
const KeyBar BAR_BROWSER = {
    12, 2,
    {{"F1", "\x18" "F1", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "PgUp", "PgDn"},
     {"Help", "Found", "View", "Edit", "Copy", "Ren", "MkDir", "Del", "Names", "Conv", "Brwse", "Brwse"},
     {E, "found", "view", "spctr", "file", "file", "dir", "file", "names", "file", "bckwd", "frwd"}},
    {KEY_F1, KEY_SHIFT_F1, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_PGUP, KEY_PGDN}};

// The line count of 2 makes draw_bar_key stop after the key name and the first caption row.
const KeyBar BAR_LIBRARY = {
    12, 2,
    {{"F1", "\x18" "F1", "F3", "F4", "F7", "F8", "F10", "Enter", "ESC", "PgUp", "PgDn", "^ C"},
     {"Help", "Found", "View", "Edit", "Sort", "Delete", "Xtrct", "Choose", "Back", "Browse", "Browse",
      "To DOS"},
     {E, "found", "view", "spctr", "spctr", "spctr", "spctr", "spctr", E, "bckwd", "frwd", E}},
    {KEY_F1, KEY_SHIFT_F1, KEY_F3, KEY_F4, KEY_F7, KEY_F8, KEY_F10, KEY_ENTER, KEY_ESC, KEY_PGUP, KEY_PGDN, KEY_CTRL_C}};

// The margin dialog writes its prompt ("High margin for peak 3") into the
// caption buffer of the Enter key before drawing the page.
char high_margin_prompt[30] = "High margin for peak         ";
// The page below keeps a pointer to this buffer, so new text shows at the next drawing. It has
// room for 29 characters and the closing zero.
char low_margin_prompt[30] = "Low margin for peak          ";

// Three keys make each 213 pixels wide when max_x is 639; "High margin for peak 3" takes 22 * 8 =
// 176 of them. A right click arrives as KEY_ESC, the "Default" key here.
const KeyBar BAR_HIGH_MARGIN = {
    3, 2,
    {{"Enter", "ESC", "F10", E, E, E, E, E, E, E, E, E},
     {high_margin_prompt, "Default", "Done", E, E, E, E, E, E, E, E, E},
     {E, E, E, E, E, E, E, E, E, E, E, E}},
    {KEY_ENTER, KEY_ESC, KEY_F10, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

// The codes equal those of BAR_HIGH_MARGIN, so a code alone does not tell which margin was
// answered.
const KeyBar BAR_LOW_MARGIN = {
    3, 2,
    {{"Enter", "ESC", "F10", E, E, E, E, E, E, E, E, E},
     {low_margin_prompt, "Default", "Done", E, E, E, E, E, E, E, E, E},
     {E, E, E, E, E, E, E, E, E, E, E, E}},
    {KEY_ENTER, KEY_ESC, KEY_F10, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

// Four keys leave 159 pixels each when max_x is 639, just enough for the 19-character captions at
// 8 pixels a character (152). A fifth key would cut the width to 127.
const KeyBar BAR_CONVERT = {
    4, 3,
    {{"F1", "F2", "F3", "Esc", E, E, E, E, E, E, E, E},
     {"Help", "Convert", "Convert", "Back", E, E, E, E, E, E, E, E},
     {E, "JCAMP 4.24 to PE SP", "PE SP to JCAMP 4.24", E, E, E, E, E, E, E, E, E}},
    {KEY_F1, KEY_F2, KEY_F3, KEY_ESC, 0, 0, 0, 0, 0, 0, 0, 0}};

// 639 / 5 is 127 with 4 pixels left over; drawing the whole bar stretches the last key, Esc, to
// the screen edge.
const KeyBar BAR_PRINT = {
    5, 3,
    {{"F2", "F3", "F4", "F5", "Esc", E, E, E, E, E, E, E},
     {"Chart", "Chart", "Plain", "Plain", "Cancel", E, E, E, E, E, E, E},
     {"to file", "to HP LJ", "to file", "to HP LJ", "print", E, E, E, E, E, E, E}},
    {KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_ESC, 0, 0, 0, 0, 0, 0, 0}};

const KeyBar BAR_VIEWER = {
    8, 3,
    {{"Up", "Down", "PgUp", "PgDn", "Home", "End", "F8", "Esc", E, E, E, E},
     {E, E, E, E, E, E, "Print", "Exit", E, E, E, E},
     {E, E, E, E, E, E, "screen", "help", E, E, E, E}},
    {KEY_UP, KEY_DOWN, KEY_PGUP, KEY_PGDN, KEY_HOME, KEY_END, KEY_F8, KEY_ESC, 0, 0, 0, 0}};

// There is no Esc column, yet wait_key still turns a right click into KEY_ESC.
const KeyBar BAR_SEARCH_MENU = {
    3, 3,
    {{"\x18" "F1", "Enter", "^ C", E, E, E, E, E, E, E, E, E},
     {"Show", "Choose", "Exit", E, E, E, E, E, E, E, E, E},
     {"found", E, "To DOS", E, E, E, E, E, E, E, E, E}},
    {KEY_SHIFT_F1, KEY_ENTER, KEY_CTRL_C, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

const KeyBar BAR_SEARCH_LIBRARY = {
    5, 3,
    {{"\x18" "F1", "Enter", "F9", "Esc", "^ C", E, E, E, E, E, E, E},
     {"Show", "Choose", "Show", "Back", "Exit", E, E, E, E, E, E, E},
     {"found", "library", "names", E, "To DOS", E, E, E, E, E, E, E}},
    {KEY_SHIFT_F1, KEY_ENTER, KEY_F9, KEY_ESC, KEY_CTRL_C, 0, 0, 0, 0, 0, 0, 0}};

// Whole captions stand in one row here: at 127 pixels a key, up to 15 characters of 8 pixels fit.
const KeyBar BAR_SEARCH_DIRECTORY = {
    5, 2,
    {{"\x18" "F1", "F9", "F10", "Esc", "^ C", E, E, E, E, E, E, E},
     {"Show matches", "Show names", "Search here", "Back", "To DOS", E, E, E, E, E, E, E},
     {E, E, E, E, E, E, E, E, E, E, E, E}},
    {KEY_SHIFT_F1, KEY_F9, KEY_F10, KEY_ESC, KEY_CTRL_C, 0, 0, 0, 0, 0, 0, 0}};
