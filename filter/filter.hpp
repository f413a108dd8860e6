#pragma once

#include <cstdint>

#include "event/subject.hpp"

namespace filter {

// A filter plug-in's filter, as a host reaches it through the filter manager's wrapper,
// which passes slots 2 and 5 to 7 on unchanged and counts the references itself (slots 3
// and 4). Slot 7 follows the subject's two; the order is binding.
class IFilter : public event::ISubject {
public:
    // Filters a text into the caller's buffer. Answers the length of the result plus its
    // terminating zero and writes the result only when size is at least that, so a caller
    // asks with (text, nullptr, 0) first; a negative value when the filter refuses the text.
    virtual std::int32_t Apply(const char* text, char* buffer, std::uint32_t size) = 0;
};

}  // namespace filter
