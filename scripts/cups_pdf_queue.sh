#!/usr/bin/env bash
# Makes sure a CUPS daemon runs and has the PDF queue TELVAN_PDF (Debian's
# cups-pdf), which the printing test sends a job to. Starts the daemon when
# it is not running (as root only); exits non-zero when CUPS cannot run here.
set -euo pipefail
queue=TELVAN_PDF
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
for tool in cupsd lpadmin lpstat cupsenable cupsaccept; do
  command -v "$tool" >/dev/null 2>&1 || PATH=$PATH:/usr/sbin
  command -v "$tool" >/dev/null 2>&1 || { echo "cups_pdf_queue: $tool is not installed" >&2; exit 1; }
done
[ -f "$ppd" ] || { echo "cups_pdf_queue: printer-driver-cups-pdf is not installed" >&2; exit 1; }
running() { lpstat -r 2>/dev/null | grep -q "is running"; }
if ! running; then
  [ "$(id -u)" -eq 0 ] || { echo "cups_pdf_queue: the CUPS daemon is not running and only root may start it" >&2; exit 1; }
  cupsd
  for _ in $(seq 50); do running && break; sleep 0.2; done
  running || { echo "cups_pdf_queue: the CUPS daemon did not start" >&2; exit 1; }
fi
if ! lpstat -p "$queue" >/dev/null 2>&1; then
  lpadmin -p "$queue" -v cups-pdf:/ -P "$ppd" 2>/dev/null
fi
cupsenable "$queue"
cupsaccept "$queue"
echo "$queue"
