/*
 * Finds a plugin's shared object near the running code, loads it with dlopen and hands out its
 * entry table. entry() is the way in: under a lock it looks in a cache by name and calls load()
 * only when no table is there yet. load() builds its candidate paths from own_folder() and reports
 * a missing, unloadable or refusing plugin as a LoadError.
 */
#include "plugin/plugin.h"

#include <filesystem>
#include <map>
#include <mutex>

#include <dlfcn.h>
#include <link.h>

#ifndef BRIXO_PLUGIN_DIR
#define BRIXO_PLUGIN_DIR "../lib/brixo95/plugins"
#endif

namespace plugin {

namespace fs = std::filesystem;

namespace {

// The folder of the program or shared object that holds this code. For the program itself
// the dynamic linker knows only argv[0], so the kernel is asked.
fs::path own_folder() {
    Dl_info info{};
    link_map* map = nullptr;
    if (::dladdr1(reinterpret_cast<const void*>(&own_folder), &info, reinterpret_cast<void**>(&map),
                  RTLD_DL_LINKMAP) == 0)
        return {};
    // The program's own link_map has an empty l_name; a shared object's holds the path it was
    // loaded from.
    const bool program = map == nullptr || map->l_name == nullptr || map->l_name[0] == '\0';
    std::error_code ec;
    const fs::path self = fs::canonical(program ? "/proc/self/exe" : map->l_name, ec);
    return ec ? fs::path() : self.parent_path();
}

const void* load(const std::string& name, int abi) {
    const fs::path folder = own_folder();
    const std::string file = name + ".so";
    std::string tried;
    for (const fs::path& candidate : {folder / file, folder / BRIXO_PLUGIN_DIR / file}) {
        std::error_code ec;
        // Only a missing file moves the search on; one that is there but does not load throws
        // below.
        if (!fs::is_regular_file(candidate, ec)) {
            tried += (tried.empty() ? "" : ", ") + candidate.lexically_normal().string();
            continue;
        }
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = ::dlerror();
            throw LoadError("the plugin " + candidate.string() + " cannot be loaded: " + (why ? why : "unknown error"));
        }
        using Entry = const void* (*)(int);
        // The plugin itself judges `abi`: a missing symbol and a null table end in the same error.
        const auto get = reinterpret_cast<Entry>(::dlsym(handle, ("brixo95_plugin_" + name).c_str()));
        const void* table = get != nullptr ? get(abi) : nullptr;
        if (table == nullptr) {
            ::dlclose(handle);
            throw LoadError("the plugin " + candidate.string() + " belongs to another build of brixo95");
        }
        return table;  // stays loaded for the rest of the run
    }
    throw LoadError("the plugin " + file + " is missing (looked for " + tried + ")");
}

}  // namespace

const void* entry(const std::string& name, int abi) {
    static std::mutex mutex;
    static std::map<std::string, const void*> loaded;
    const std::lock_guard lock(mutex);
    // A load that throws leaves a null entry, so the next call tries again. `abi` counts only for
    // the call that loads.
    const void*& table = loaded[name];
    if (table == nullptr) table = load(name, abi);
    return table;
}

}  // namespace plugin
