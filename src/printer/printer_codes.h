#pragma once
// The six printer control strings, chosen from the printer type.
#include <string>

struct PrinterCodes {
    std::string PrinterReset;
    std::string PrinterCondensed;
    std::string PrinterPitch;
    std::string PrinterUnderlineOn;
    std::string PrinterUnderlineOff;
    std::string PrinterPageEject;
};

// Types 1 and 2 get ESC/P sequences, 3 and 4 PCL; any other type leaves the codes as they are.
void SetPrinterCodes(PrinterCodes& codes, double printer_type);
