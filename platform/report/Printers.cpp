#include "platform/report/Printers.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <dlfcn.h>

namespace vx::report {
namespace {

// The library's destination record, as its interface has kept it since CUPS 1.1.
struct CupsDest {
    char* name;
    char* instance;
    int isDefault;
    int numOptions;
    void* options;
};
using GetDests = int (*)(CupsDest**);
using FreeDests = void (*)(int, CupsDest*);

std::function<InstalledPrinters()>& Lister() {
    static std::function<InstalledPrinters()> lister;
    return lister;
}

// Loaded when asked, not linked: a machine without CUPS runs the programs
// all the same and prints into PDF files.
InstalledPrinters AskCups() {
    InstalledPrinters found;
    void* cups = ::dlopen("libcups.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!cups) return found;
    auto get = reinterpret_cast<GetDests>(::dlsym(cups, "cupsGetDests"));
    auto release = reinterpret_cast<FreeDests>(::dlsym(cups, "cupsFreeDests"));
    if (get && release) {
        CupsDest* dests = nullptr;
        const int count = get(&dests);
        for (int i = 0; i < count && dests; ++i) {
            if (!dests[i].name || dests[i].instance) continue;
            found.names.push_back(Utf8ToCp1252(dests[i].name));
            if (dests[i].isDefault) found.defaultName = found.names.back();
        }
        if (dests) release(count, dests);
    }
    ::dlclose(cups);
    return found;
}

} // namespace

bool InstalledPrinters::Has(const std::string& name) const {
    return std::find(names.begin(), names.end(), name) != names.end();
}

InstalledPrinters ListPrinters() { return Lister() ? Lister()() : AskCups(); }

void SetPrinterLister(std::function<InstalledPrinters()> lister) { Lister() = std::move(lister); }

} // namespace vx::report
