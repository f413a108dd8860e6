#include "examples/demo_host/filter_demo.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

namespace {

const char sample_name[] = "uppercase";
const char missing_name[] = "no-such-filter";
const char sample_text[] = "hello, filters";

// The filter's result by the two-call protocol; false when it refuses the text.
bool apply(filter::IFilter& sample, const char* text, std::string& result)
{
    const std::int32_t needed = sample.Apply(text, nullptr, 0);
    if (needed <= 0)
        return false;
    std::vector<char> buffer(static_cast<std::size_t>(needed));
    if (sample.Apply(text, buffer.data(), static_cast<std::uint32_t>(needed)) != needed)
        return false;
    result = buffer.data();
    return true;
}

void show_listing(filter::IFilterManager& filters, std::ostream& out)
{
    out << "filters loaded:";
    core::list_record record;
    void* cursor = filters.ListFirst(&record);
    if (!cursor) {
        out << " (none)\n";
        return;
    }
    do
        out << ' ' << Loki::Field<0>(record);
    while (filters.ListNext(cursor, &record));
    filters.ListClose(cursor);
    out << '\n';
}

}  // namespace

void show_filters(filter::IFilterManager& filters, std::ostream& out)
{
    const std::string sample = std::string("filter ") + sample_name + ": ";
    const std::int32_t loaded = filters.LoadFilter(sample_name);
    out << sample << "LoadFilter code " << loaded << '\n';
    if (loaded == filter::done) {
        filter::IFilter* got = nullptr;
        const std::int32_t code = filters.GetFilter(sample_name, &got);
        out << sample << "GetFilter code " << code << '\n';
        if (code == filter::done) {
            std::string result;
            out << sample << "Apply(\"" << sample_text << "\") gives "
                << (apply(*got, sample_text, result) ? '"' + result + '"' : std::string("a refusal")) << '\n';
            out << sample << "Release gives " << got->Release() << '\n';
        }
    }
    show_listing(filters, out);
    if (loaded == filter::done)
        out << sample << "UnloadFilter code " << filters.UnloadFilter(sample_name, 0) << '\n';
    out << "filter " << missing_name << ": LoadFilter code " << filters.LoadFilter(missing_name) << '\n';
}

}  // namespace demo
