#pragma once

#include "core/interface.hpp"
#include "core/list_record.hpp"
#include "srvc/service.hpp"

namespace srvc {

// The service manager (class identifier 2): service plug-ins loaded by name from the
// services directory, handed out with one reference per caller. Failures give null or
// false and leave their lines in the log file "ServiceManager". Slots 5 to 11 follow the
// five of core::IInterface; the order is binding. The manager itself counts nothing.
class IServiceManager : public core::IInterface {
public:
    // The new service with one reference for the caller; null when the name is loaded
    // already (use GetService) or the plug-in fails to load or to start.
    virtual IService* LoadService(const char* name) = 0;
    // The loaded service with one more reference for the caller, or null.
    virtual IService* GetService(const char* name) = 0;
    // Unloads only a service that nobody holds a reference to. With flag false the
    // service gets Control (1, 0) first.
    virtual bool UnloadService(const char* name, bool flag) = 0;
    // A listing of the loaded names in ascending byte order: ListFirst puts the first
    // name into the record and returns a cursor (null when nothing is loaded), ListNext
    // the next until it returns false, ListClose ends it. Names stay valid until then.
    virtual void* ListFirst(core::list_record* record) = 0;
    virtual bool ListNext(void* cursor, core::list_record* record) = 0;
    virtual bool ListClose(void* cursor) = 0;
    virtual const char* GetTypeName() = 0;
};

}  // namespace srvc
