#pragma once
// Every limit of the server, named once; the answers that name a limit say these figures.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace web {

// The most cases one array may hold.
inline constexpr std::size_t kMostCases = 10000;
// 10,000 cases with every input named take about 3.5 MB.
inline constexpr std::size_t kJsonBodyLimit = std::size_t{8} << 20;
inline constexpr std::uint64_t kCsvBodyLimit = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kMostTableRows = 1000000;
inline constexpr std::uint64_t kMostPdfPages = 2000;
inline constexpr std::size_t kHeaderLimit = 16 * 1024;
// What is read and thrown away of a body left unread before the connection closes, so
// the client gets to read the answer instead of a reset.
inline constexpr std::uint64_t kMostDrained = std::uint64_t{80} << 20;
inline constexpr auto kDrainTime = std::chrono::seconds(3);
// Of a CSV body, what arrives before the request takes a place for heavy work: a small
// body whole, so that a client slow to send it holds no place meanwhile.
inline constexpr std::size_t kFirstPiece = 64 * 1024;
// What one read of a body takes at most.
inline constexpr std::size_t kBodyPiece = 64 * 1024;
// Heavy requests in flight at most (computing, or waiting for a thread or their client).
inline constexpr unsigned kHeavyPlaces = 32;
// Connections at most, where the limit of open files leaves room for more.
inline constexpr std::size_t kMostConnections = 20000;

// The defaults of ServerOptions.
inline constexpr std::chrono::seconds kHeaderTimeout{10};
inline constexpr std::size_t kLeastRate = 64 * 1024;
inline constexpr std::chrono::seconds kGrace{10};

// A body limit in words: "64 MiB (67108864 bytes)".
inline std::string in_mebibytes(std::uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MiB (" + std::to_string(bytes) + " bytes)";
}

}  // namespace web
