// The printers the machine's print service (CUPS) offers. Without the
// service, or with nothing set up in it, the list is empty: a print on
// "Drucker" then has nowhere to go.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vx::report {

struct InstalledPrinters {
    std::vector<std::string> names;  // code page 1252
    std::string defaultName;         // "" when the service names none
    bool Has(const std::string& name) const;
};

InstalledPrinters ListPrinters();

// Tests: stands in for the print service (an empty function restores it).
void SetPrinterLister(std::function<InstalledPrinters()> lister);

} // namespace vx::report
