// A sample filter plug-in: "uppercase" turns ASCII letters into capitals. After each
// text it filters into a buffer, it tells its observers through Query (1, length).
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "core/library_interface.hpp"
#include "filter/filter.hpp"
#include "dyn/export.hpp"

namespace {

const std::uint32_t text_filtered = 1;

class uppercase_filter : public filter::IFilter {
public:
    bool Attach(core::IInterface* observer) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!observer || std::find(observers.begin(), observers.end(), observer) != observers.end())
            return false;
        observers.push_back(observer);
        return true;
    }

    bool Detach(core::IInterface* observer) override
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = std::find(observers.begin(), observers.end(), observer);
        if (found == observers.end())
            return false;
        observers.erase(found);
        return true;
    }

    std::int32_t Apply(const char* text, char* buffer, std::uint32_t size) override
    {
        if (!text)
            return -1;
        const std::size_t length = std::strlen(text);
        const auto needed = static_cast<std::int32_t>(length + 1);
        if (!buffer || size < length + 1)
            return needed;
        for (std::size_t i = 0; i <= length; ++i)
            buffer[i] = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        // Told outside the lock, so an observer may detach itself.
        std::vector<core::IInterface*> told;
        {
            std::lock_guard<std::mutex> guard(lock);
            told = observers;
        }
        for (core::IInterface* observer : told)
            observer->Query(text_filtered, static_cast<std::uint32_t>(length));
        return needed;
    }

private:
    std::mutex lock;
    std::vector<core::IInterface*> observers;
};

// The "Filter" object the filter manager creates: it takes the core once and then hands
// out the filter, which lives as long as this object.
class uppercase_library : public core::ILibrary {
public:
    bool SetCore(core::ICore* given) override
    {
        if (core || !given)
            return false;
        core = given;
        return true;
    }

    core::IInterface* GetInstance() override { return core ? &filter : nullptr; }

private:
    core::ICore* core = nullptr;
    uppercase_filter filter;
};

}  // namespace

QEL_EXPORT dyn::DynamicClass* CreateFilter()
{
    return new (std::nothrow) uppercase_library;
}
