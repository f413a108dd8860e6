#pragma once

#include "core/interface.hpp"

namespace event {

// Something that observers attach to. A subject tells its observers of its events
// through their slot 2, Query (event, value); which events it has is its own affair.
// Slots 5 and 6 follow the five of core::IInterface; their order is binding.
class ISubject : public core::IInterface {
public:
    // True when the observer was added; false for null or one already attached.
    virtual bool Attach(core::IInterface* observer) = 0;
    // True when the observer was attached and is no longer.
    virtual bool Detach(core::IInterface* observer) = 0;
};

}  // namespace event
