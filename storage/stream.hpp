#pragma once

#include <cstdint>

#include "core/interface.hpp"

namespace storage {

// Open-mode bits; each stands for the standard file-stream flag of the same name.
// Bits from 64 up mean nothing and are ignored.
enum eOpenMode : std::int32_t {
    app = 1,
    ate = 2,
    binary = 4,
    in = 8,
    out = 16,
    trunc = 32
};

constexpr eOpenMode operator|(eOpenMode a, eOpenMode b)
{
    return static_cast<eOpenMode>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

// Seek origin bits.
enum eSeekOrigin : std::int32_t {
    beg = 1,
    cur = 2,
    end = 4
};

// Position selector bits: the reading and the writing position.
enum ePosition : std::int32_t {
    get = 1,
    put = 2
};

// A byte stream. Positions are byte offsets from the start of the file and -1 marks a
// failure; an implementation without reading, seeking or positions answers 0 there.
// Slots 5 to 8 follow the five of core::IInterface; their order is binding.
template <class Char>
class IBasicStream : public core::IInterface {
public:
    // Bytes stored into the caller's buffer, or -1 at a known end of file.
    virtual std::int32_t Read(Char* buffer, std::int32_t count) = 0;
    // The count written, or a failure value.
    virtual std::int32_t Write(const Char* buffer, std::int32_t count) = 0;
    // origin: eSeekOrigin bits; which: ePosition bits. The new position, -1 on failure.
    virtual std::int64_t Seek(std::int64_t offset, std::int32_t origin, std::int32_t which) = 0;
    // which: one ePosition bit. The position, -1 on failure.
    virtual std::int64_t Tell(std::int32_t which) = 0;
};

}  // namespace storage
