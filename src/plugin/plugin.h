#pragma once
// Private plugins of the program: shared objects with the libraries that only some
// commands need (fontconfig for PDF, ...), loaded with dlopen when first needed, so that
// starting the program does not load them.
//
// Where a plugin is looked for, relative to the program (or the shared object) this code
// is linked into, never through the environment or the current folder:
//   <its folder>/<name>.so                    the build tree
//   <its folder>/<BRIXO_PLUGIN_DIR>/<name>.so  the install (bin/../lib/brixo95/plugins)
//
// To add a plugin "xyz":
//   1. a header with its entry table, e.g. struct XyzPlugin { int abi; ... function
//      pointers ... }, and the ABI number (raise it when the table changes);
//   2. its sources in a folder of their own (not globbed into a layer), exporting
//      extern "C" const void* brixo95_plugin_xyz(int abi) that returns its table, or
//      nullptr when `abi` is not its own;
//   3. in CMake: brixo_plugin(xyz SOURCES ... LINKS ...) (CMakeLists.txt), which builds
//      xyz.so beside the program and installs it into lib/brixo95/plugins (component
//      brixo95);
//   4. in the program: static_cast<const XyzPlugin*>(plugin::entry("xyz", kXyzAbi)).
#include <stdexcept>
#include <string>

namespace plugin {

// The plugin is missing, cannot be loaded, or is of another build; in plain words.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Loads the plugin once (thread-safe) and returns its entry table; throws LoadError.
const void* entry(const std::string& name, int abi);

}  // namespace plugin
