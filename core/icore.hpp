#pragma once

#include <cstdint>

#include "core/interface.hpp"

namespace core {

// The core registry, as a host and every library reach it.
class ICore : public IInterface {
public:
    // 0 the manager is in *out (which may be null), 1 a failure was raised, 2 no entry
    // for the identifier, 3 the library cannot be loaded, 4 it gave no library object.
    virtual std::int32_t GetInterface(std::uint32_t class_id, void** out) = 0;
    // The length of the key's text plus its zero, 0 for an absent key; copies only when
    // size, taken as signed, is at least that length.
    virtual std::int32_t GetPath(std::uint32_t key, char* buffer, std::uint32_t size) = 0;
    // Appends length bytes to the key's text and derives keys 2 to 6 from it.
    virtual bool SetPath(std::uint32_t key, const char* text, std::uint32_t length) = 0;
    virtual const char* GetTypeName() = 0;
};

}  // namespace core
