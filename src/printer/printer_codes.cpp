/*
 * Copies one row of a fixed table of control strings into the caller's struct, picked by printer
 * type.
 */
#include "printer/printer_codes.h"

void SetPrinterCodes(PrinterCodes& codes, double printer_type) {
    static const PrinterCodes kTypes[4] = {
        {"\x1b@", "\x1b\x0f", "", "\x1b-1", "\x1b-0", ""},                            // EPSON
        {"\x1b@", "\x1b\x0f", "", "\x1b-1", "\x1b-0", ""},                            // IBM
        {"", "", "\x1b(s16.66H", "\x1b&dD", "\x1b&d@", "\x0c"},                       // HP Laserjet
        {"\x1b" "E", "", "\x1b(s14H", "\x1b&d0D", "\x1b&d@", "\x0c"},                 // HP Laserjet 4L
    };
    // Exact comparison comes before the cast, so 2.5 changes nothing instead of being cut to 2;
    // type 3 picks row 2.
    if (printer_type == 1 || printer_type == 2 || printer_type == 3 || printer_type == 4)
        codes = kTypes[static_cast<int>(printer_type) - 1];
}
