// A sample service plug-in: "sample" keeps a running total. Control (2, n) adds n and
// gives the total, Query gives the total, and Control (1, 0) is the notice before an
// unload. A host reaches it through the service manager's wrapper on any thread.
#include <atomic>
#include <new>

#include "dyn/export.hpp"
#include "srvc/service.hpp"

namespace {

const std::uint32_t stopping = 1;
const std::uint32_t add = 2;

class sample_service : public srvc::IService {
public:
    bool Initialize(core::ICore* core) override { return core != nullptr; }

    std::int32_t Control(std::uint32_t code, std::uint32_t value) override
    {
        if (code == add)
            return total += static_cast<std::int32_t>(value);
        return code == stopping ? 0 : -1;
    }

    std::int32_t Query(std::uint32_t, std::uint32_t) override { return total; }

private:
    std::atomic<std::int32_t> total{0};
};

}  // namespace

QEL_EXPORT dyn::DynamicClass* CreateQelService()
{
    return new (std::nothrow) sample_service;
}
