#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Content checks for catalogued files.
//
// The catalog's checksum is the XOR of a file's bytes taken as consecutive
// little-endian 32-bit words, the last 1-3 bytes padded with zero high-order
// bytes. It is the catalog's index for finding candidates only: it is weak
// (four zero bytes appended, or two words swapped, keep it), so before two
// files are treated as the same content sameContent() must say so.
//
// Functions only; any thread. Errors never raise: an unreadable file has
// checksum 0 and no content equal to another's.
namespace TFileChecksum {

// The checksum of a whole file of any size; 0 when it cannot be read.
std::int32_t generate(const QString& fileName);

// The same checksum over bytes in memory that start at a word boundary of
// the file; seed chains the result of the bytes before them.
std::uint32_t accumulate(const unsigned char* data, std::size_t size, std::uint32_t seed = 0);

// True when both files can be read, have the same size and the same bytes.
bool sameContent(const QString& first, const QString& second);

// A strong hash of a file's content (BLAKE2b, 256 bits).
using TDigest = std::array<unsigned char, 32>;

// Reads many files in a row (the duplicate search) through buffers allocated
// once.
class TContentReader {
public:
  TContentReader();
  // The digest of a whole regular file; false when it cannot be read.
  bool digest(const QString& fileName, TDigest& digest);
  // sameContent() through this reader's buffers.
  bool same(const QString& first, const QString& second);

private:
  std::vector<unsigned char> mFirst;
  std::vector<unsigned char> mSecond;
};

// True when both names reach one file on disk (same device and inode), for
// example two spellings of one path or two hard links.
bool sameFile(const QString& first, const QString& second);

}  // namespace TFileChecksum
