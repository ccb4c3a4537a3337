#pragma once
// The built-in stand-in for the "LIST" text viewer.
#include <filesystem>

#include "platform/console.h"

// Shows a CP437 text file 80 x 25 and scrolls it until Esc. False when the file cannot be
// read.
bool view_text_file(Console& console, VideoMemory& video, const std::filesystem::path& file);
