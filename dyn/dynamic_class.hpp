#pragma once

namespace dyn {

// Root of every object a factory makes: the creating side deletes it through the
// virtual destructor, so the object's own library frees its memory.
class DynamicClass {
public:
    virtual const char* GetDynamicClassName() = 0;
    virtual ~DynamicClass() {}
};

// The signature of every "Create" + class name export.
using factory_function = DynamicClass* (*)();

}  // namespace dyn
