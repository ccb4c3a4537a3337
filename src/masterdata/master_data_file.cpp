/*
 * Moves the settings between p.master and Stamm.dat in the program's folder, and raises failures
 * as numbered errors with the place they arose.
 */
#include "masterdata/master_data_file.h"

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "program/program.h"

namespace masterdata {

std::filesystem::path master_data_path(const program::Program& p) { return p.folder / "Stamm.dat"; }

void load_master_data(program::Program& p) {
    const MasterDataFile file = read_master_data_file(master_data_path(p));
    if (file.missing) raise_error(err::FileNotFound, place::LoadMasterData);
    if (!file.record) raise_error(err::InputPastEnd, place::LoadMasterData);
    // Reached only past both checks, so an error leaves p.master as it was.
    p.master = *file.record;
}

void save_master_data(program::Program& p) {
    int code = atomic_file::replace(master_data_path(p), format_master_data(p.master));
    if (code != 0) raise_error(code, place::SaveMasterData);
}

}  // namespace masterdata
