#pragma once
// The built-in stand-in for the "LIST" text viewer.
#include <filesystem>

#include "platform/console.h"

// Shows a CP437 text file in light grey on black, 24 lines at a time above a status line,
// and scrolls it (arrows, page keys, Home, End) until Esc. False when the file cannot be
// read.
bool view_text_file(Console& console, VideoMemory& video, const std::filesystem::path& file);
