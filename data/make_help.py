#!/usr/bin/env python3
"""Writes the help screens in the help format (a colour byte first on each
line, then the text; at most 51 characters a line, 33 lines a page).
Run from data/: python3 make_help.py. The generated files are committed."""

HEAD, KEY, TEXT = 4, 1, 0   # red, blue, black: they read well on yellow
UP = '\x18'

def write(name, pages):
    # The viewer pages by 32 lines and never shows the last line of a file
    # longer than its window: every page but the last is padded to 32
    # lines, and a long file ends with an empty line.
    if len(pages) > 1:
        pages = [p + [(TEXT, '')] * (32 - len(p)) for p in pages[:-1]] + [pages[-1] + [(TEXT, '')]]
    out = b''
    for page in pages:
        assert len(page) <= 33, (name, len(page))
        for colour, text in page:
            assert len(text) <= 51, (name, text)
            out += bytes([colour]) + text.encode('latin-1') + b'\n'
    open(name, 'wb').write(out)

def keys(rows):
    return [(KEY, f'{k:<9}{d}') for k, d in rows]

screen = [
    [(HEAD, 'THE WORKSPACE'), (TEXT, '')] +
    [(TEXT, 'Up to eleven spectra are drawn over each other.'),
     (TEXT, 'The active one is solid, the others dotted; its'),
     (TEXT, 'title is in the box at the top right. Gray +'),
     (TEXT, 'turns the three pages of the key bar; any key'),
     (TEXT, 'works whichever page is shown. Click a key of'),
     (TEXT, 'the bar to press it; a right click is Esc.'),
     (TEXT, ''),
     (HEAD, 'Page 1')] +
    keys([('F1', 'this help'),
          ('F3', 'show the active spectrum only'),
          (UP + 'F3', 'hide or show the active spectrum'),
          ('F4', 'make the next spectrum active'),
          (UP + 'F4', 'make the previous spectrum active'),
          ('F7', 'find spectra that match the active one'),
          ('F9', 'clear the active spectrum'),
          (UP + 'F9', 'clear all spectra'),
          ('F10', 'redraw the screen'),
          ('Esc', 'file menu: open a spectrum'),
          ('', 'after a zoom: back to the whole range')]) +
    [(TEXT, ''), (HEAD, 'Zoom with the mouse')] +
    [(TEXT, 'Press the left button in the plot, drag across'),
     (TEXT, 'the part you want and let go: the plot shows'),
     (TEXT, 'that range. A click without dragging shows the'),
     (TEXT, 'values under the pointer.'),
     (TEXT, ''),
     (TEXT, 'PgDn: the keys of pages 2 and 3.')],
    [(HEAD, 'Page 2: moving the curves'), (TEXT, '')] +
    keys([(UP, 'Up: move the active curve up'),
          ('\x19', 'Down: move the active curve down'),
          (UP + 'PgUp', 'move all curves up'),
          (UP + 'PgDn', 'move all curves down'),
          (UP + 'Up', 'expand the active curve'),
          (UP + 'Home', 'expand all curves'),
          (UP + 'Down', 'reduce the active curve'),
          (UP + 'End', 'reduce all curves'),
          ('<-  ->', 'move all curves left or right')]) +
    [(TEXT, ''), (HEAD, 'Page 3: tools'), (TEXT, '')] +
    keys([('+', 'add the active spectrum to the others'),
          ('-', 'subtract the active spectrum'),
          (UP + 'F1', 'show the list of matches found'),
          ('F2', 'switch %Transmittance / Absorbance'),
          ('F5', 'vertical cursor: read values'),
          ('F6', 'peaks of the active spectrum'),
          (UP + 'F6', 'peaks of all spectra'),
          ('F8', 'print the spectra'),
          ('F9', 'clear the active spectrum'),
          (UP + 'F9', 'clear all spectra')]) +
    [(TEXT, ''), (HEAD, 'Always')] +
    keys([(UP + 'F10', 'change the configuration (range,'),
          ('', 'peak tolerance)'),
          ('Ctrl+C', 'leave TELVAN')]) +
    [(KEY, 'Alt+Enter full screen, or back to the window')] +
    [(TEXT, ''), (TEXT, 'Esc closes this help.')],
]

menu = [
    [(HEAD, 'THE FILE MENU'), (TEXT, '')] +
    [(TEXT, 'Drives, directories, spectrum files (SP, DX)'),
     (TEXT, 'and libraries (DLB) of the current directory.'),
     (TEXT, 'Move with the arrow keys, PgUp and PgDn, or'),
     (TEXT, 'click an entry; double click or Enter opens'),
     (TEXT, 'it: a drive or directory is listed, a spectrum'),
     (TEXT, 'is loaded into the workspace, a library shows'),
     (TEXT, 'its spectra.'),
     (TEXT, '')] +
    keys([('Enter', 'open the highlighted entry'),
          ('F1', 'this help'),
          (UP + 'F1', 'show the list of matches found'),
          ('F3', 'preview the highlighted spectrum'),
          ('F4', 'edit the title of a spectrum file'),
          ('F5', 'copy the file'),
          ('F6', 'rename or move the file'),
          ('F7', 'make a new directory'),
          ('F8', 'delete the file or empty directory'),
          ('F9', 'list by name or by title'),
          ('F10', 'convert between JCAMP-DX and PE SP'),
          ('PgUp', 'previous page'),
          ('PgDn', 'next page'),
          ('Esc', 'back to the workspace'),
          ('Ctrl+C', 'leave TELVAN')]) +
    [(TEXT, ''),
     (TEXT, 'A right click is Esc. Esc closes this help.')],
]

lib = [
    [(HEAD, 'A SPECTRAL LIBRARY'), (TEXT, '')] +
    [(TEXT, 'The spectra of the library, with their names'),
     (TEXT, 'and comments. Move with the arrow keys, PgUp'),
     (TEXT, 'and PgDn, or click a spectrum.'),
     (TEXT, '')] +
    keys([('Enter', 'load the spectrum into the workspace'),
          ('F1', 'this help'),
          (UP + 'F1', 'show the list of matches found'),
          ('F3', 'preview the highlighted spectrum'),
          ('F4', 'edit the comment of the spectrum'),
          ('F7', 'sort the library by comment'),
          ('F8', 'delete the spectrum from the library'),
          ('F10', 'extract the spectrum to a file'),
          ('PgUp', 'previous page'),
          ('PgDn', 'next page'),
          ('Esc', 'back to the file menu'),
          ('Ctrl+C', 'leave TELVAN')]) +
    [(TEXT, ''),
     (TEXT, 'A right click is Esc. Esc closes this help.'),
     (TEXT, ''),
     (HEAD, 'CHOOSING LIBRARIES FOR A SEARCH'),
     (TEXT, 'In the list of libraries of the search (F7 in'),
     (TEXT, 'the workspace), the first entry *.DLB searches'),
     (TEXT, 'every library of the directory; Enter on one'),
     (TEXT, 'library searches that one alone. F9 shows the'),
     (TEXT, 'first comment of each library.')],
]

search = [
    [(HEAD, 'THE SEARCH'), (TEXT, '')] +
    [(TEXT, 'Finds the spectra that best match the active'),
     (TEXT, 'one: spectrum files of a directory, spectra of'),
     (TEXT, 'libraries, or both. The nine best stay open in'),
     (TEXT, 'the workspace, best first; up to 51 go into the'),
     (TEXT, 'list of matches.'),
     (TEXT, '')] +
    keys([('Enter', 'search what the highlighted item names'),
          ('F1', 'this help'),
          (UP + 'F1', 'show the list of matches found'),
          ('F2', 'rank by peaks or by shape'),
          ('Esc', 'back to the workspace'),
          ('Ctrl+C', 'leave TELVAN')]) +
    [(TEXT, ''),
     (HEAD, 'RANKING THE MATCHES'),
     (TEXT, 'Peaks (the ranking every start begins with)'),
     (TEXT, 'pairs the peaks of each spectrum with those of'),
     (TEXT, 'the active one within the peak tolerance and'),
     (TEXT, 'compares their heights. It suits clean spectra'),
     (TEXT, 'and sharp bands; noise or a sloping baseline'),
     (TEXT, 'that make false peaks spoil it.'),
     (TEXT, 'Shape correlates the whole absorbance curves'),
     (TEXT, 'inside the marked intervals, allowing a shift'),
     (TEXT, 'of up to the peak tolerance; 1 is a perfect'),
     (TEXT, 'match. Noise, baseline and concentration move'),
     (TEXT, 'it little, so it suits real measured spectra.'),
     (TEXT, ''),
     (TEXT, 'A right click is Esc. Esc closes this help.')],
]

convert = [
    [(HEAD, 'CONVERTING A SPECTRUM FILE'), (TEXT, '')] +
    [(TEXT, 'The highlighted file is written in the other'),
     (TEXT, 'format under a name you give. Type the name'),
     (TEXT, 'and Enter; without an extension it gets SP or'),
     (TEXT, 'DX. An existing file is replaced only after'),
     (TEXT, 'you answer Y.'),
     (TEXT, '')] +
    keys([('F1', 'this help'),
          ('F2', 'JCAMP-DX 4.24 file to PE SP file'),
          ('F3', 'PE SP file to JCAMP-DX 4.24 file'),
          ('Esc', 'back to the file menu')]) +
    [(TEXT, ''),
     (TEXT, 'F2 works on DX files, F3 on SP files.'),
     (TEXT, 'Esc closes this help.')],
]

cursor = [
    [(HEAD, 'THE VERTICAL CURSOR'), (TEXT, '')] +
    [(TEXT, 'A line across the plot. Below the plot are the'),
     (TEXT, 'wavenumber under it and the value of every open'),
     (TEXT, 'spectrum there, each in its colour.'),
     (TEXT, '')] +
    keys([('<-  ->', 'move the cursor; held, it speeds up'),
          ('Home', 'to the left end of the plot'),
          ('End', 'to the right end of the plot'),
          ('click', 'put the cursor where you click'),
          ('F1', 'this help'),
          ('F5', 'end the cursor'),
          ('Esc', 'end the cursor'),
          ('Gray +', 'turn the page of the key bar')]) +
    [(TEXT, ''),
     (TEXT, 'Any other key of the workspace ends the cursor'),
     (TEXT, 'and does what it does there.'),
     (TEXT, 'Esc closes this help.')],
]

peaks = [
    [(HEAD, 'THE PEAK CURSOR'), (TEXT, '')] +
    [(TEXT, 'F6 marks the peaks of the active spectrum, ' + UP + 'F6'),
     (TEXT, 'those of all spectra. The line steps from peak'),
     (TEXT, 'to peak; below the plot are its wavenumber and'),
     (TEXT, 'the value of every open spectrum there.'),
     (TEXT, '')] +
    keys([('<-', 'the next peak to the left'),
          ('->', 'the next peak to the right'),
          ('Home', 'the peak at the left end'),
          ('End', 'the peak at the right end'),
          ('click', 'the peak left of where you click'),
          ('F1', 'this help'),
          ('F6', 'end the peak cursor (' + UP + 'F6 too)'),
          ('Esc', 'end the peak cursor'),
          ('Gray +', 'turn the page of the key bar')]) +
    [(TEXT, ''),
     (TEXT, 'Any other key of the workspace ends the peak'),
     (TEXT, 'cursor and does what it does there.'),
     (TEXT, 'Esc closes this help.')],
]

margin = [
    [(HEAD, 'PEAK MARGINS FOR THE SEARCH'), (TEXT, '')] +
    [(TEXT, 'Mark up to nine intervals of the spectrum; the'),
     (TEXT, 'search compares the spectra inside them only.'),
     (TEXT, 'For each interval move the cursor to its high'),
     (TEXT, 'margin (its left edge) and press Enter, then to'),
     (TEXT, 'its low margin (the right edge) and press Enter.'),
     (TEXT, 'A margin not taken with Enter stays at the end'),
     (TEXT, 'of the displayed range.'),
     (TEXT, '')] +
    keys([('<-  ->', 'move the cursor; held, it speeds up'),
          ('Home', 'to the left end of the plot'),
          ('End', 'to the right end of the plot'),
          ('click', 'put the cursor where you click'),
          ('Enter', 'take the margin at the cursor'),
          ('F1', 'this help'),
          ('F10', 'done: search with the intervals marked'),
          ('Esc', 'the same; with no interval marked the'),
          ('', 'whole displayed range is compared')]) +
    [(TEXT, ''),
     (TEXT, 'A low margin left of its high margin is asked'),
     (TEXT, 'again. An interval narrower than 10 cm-1 is'),
     (TEXT, 'widened by 10 cm-1 on each side.'),
     (TEXT, 'Esc closes this help.')],
]

write('screen.HLP', screen)
write('cursor.hlp', cursor)
write('peaks.hlp', peaks)
write('margin.hlp', margin)
write('menu.hlp', menu)
write('lib.hlp', lib)
write('CONVERT.HLP', convert)
write('search.hlp', search)
