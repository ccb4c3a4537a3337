/*
 * Carries output to standard output or to a named file. The constructor settles which; the writer
 * then uses stream() or the path from file(), and finish() comes last, since it commits the file
 * or sends the scratch file on.
 */
#include "records/output.h"

#include <ostream>

#include "records/failure.h"
#include "records/messages.h"

namespace records {

void write_output(std::ostream& out, std::string_view bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw Failure("the output cannot be written", {});
}

CommandOutput::CommandOutput(const std::string& name, std::ostream& standard_output) : out_(standard_output) {
    if (!name.empty() && name != "-") file_.emplace(name);
}

const std::filesystem::path& CommandOutput::file() {
    if (file_) return file_->file();
    if (!scratch_) scratch_.emplace();
    return scratch_->path();
}

void CommandOutput::finish() {
    if (file_) return file_->commit();
    if (scratch_ && !scratch_->send([this](const char* data, std::size_t n) { return !!out_.write(data, static_cast<std::streamsize>(n)); }))
        throw Failure("the output cannot be written", {});
    // Buffered bytes may fail only at the flush.
    if (!out_.flush()) throw Failure("the output cannot be written", {});
}

}  // namespace records
