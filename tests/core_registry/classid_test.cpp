// The class-identifier table, looked up directly.
#include <string>

#include <boost/exception/get_error_info.hpp>
#include <boost/exception/info.hpp>
#include <gtest/gtest.h>

#include "core/classid.hpp"

using namespace core::classid;

namespace {

// The error of a lookup, "no error" when it gave an entry.
template <class Lookup>
std::string error_of(Lookup lookup)
{
    // Gives the message only when the error also carries its throw file and function, so a test
    // that expects "Invalid CLASS ID" checks the location too. Errors of other types pass through
    // and fail the test.
    try {
        lookup();
    } catch (const std::runtime_error& error) {
        // A cast across to a sibling base: it works only if the thrown object derives from both
        // std::runtime_error and boost::exception, and gives null otherwise.
        const auto* located = dynamic_cast<const boost::exception*>(&error);
        if (!located)
            return "without error information";
        // get_error_info returns a pointer to the stored value, or null where the error holds
        // none, hence the check before either is read.
        const char* const* file = boost::get_error_info<boost::throw_file>(*located);
        const char* const* function = boost::get_error_info<boost::throw_function>(*located);
        if (!file || !function || std::string(*file) != "core/classid.hpp")
            return "without throw location";
        return error.what();
    }
    return "no error";
}

}  // namespace

TEST(ClassId, EntriesOneToFourNameTheirClassAndLibrary)
{
    struct case_ {
        std::uint32_t id;
        const char* class_name;
        const char* library;
    };
    const case_ cases[] = {
        {filter_library, "FilterLibrary", "qel-filter"},
        {service_library, "ServiceLibrary", "qel-srvc"},
        {storage_library, "StorageLibrary", "qel-storage"},
        {logger_library, "LoggerLibrary", "qel-logger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.class_name);
        const class_entry& entry = find_entry(c.id);
        EXPECT_EQ(c.id, Loki::Field<0>(entry));
        EXPECT_EQ(c.class_name, Loki::Field<1>(entry));
        EXPECT_EQ(c.library, Loki::Field<2>(entry));
        EXPECT_EQ(&entry, &find_entry(c.id));  // the entry object itself, every time
        EXPECT_EQ(&Loki::Field<2>(entry), &library_name(c.id));
    }
    // The lookup by run-time number and the one by compile-time type must reach the same object,
    // not equal copies.
    EXPECT_EQ(&find_entry(1), &get_entry(Loki::Int2Type<1>()));
    EXPECT_EQ(&find_entry(4), &get_entry(Loki::Int2Type<4>()));
}

TEST(ClassId, IdentifiersWithoutEntryGetTheDefaultEntry)
{
    // Zero, the first two numbers past the reserved ones, and the largest 32-bit value: none of
    // them is an error.
    for (std::uint32_t id : {0u, 101u, 102u, 4294967295u}) {
        SCOPED_TRACE(id);
        const class_entry& entry = find_entry(id);
        EXPECT_EQ(&default_entry(), &entry);
        EXPECT_EQ(0u, Loki::Field<0>(entry));
        EXPECT_EQ("", Loki::Field<1>(entry));
        EXPECT_EQ("", library_name(id));
    }
}

TEST(ClassId, ReservedIdentifiersRaiseAndChangeNothing)
{
    // 5 follows the last named entry and 100 precedes the first number that gets the default entry
    // again, so both edges are tried.
    for (std::uint32_t id : {5u, 6u, 50u, 99u, 100u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ("Invalid CLASS ID", error_of([id] { find_entry(id); }));
        EXPECT_EQ("Invalid CLASS ID", error_of([id] { library_name(id); }));
        EXPECT_EQ("ServiceLibrary", Loki::Field<1>(find_entry(2)));  // a later lookup still works
    }
    EXPECT_EQ("Invalid CLASS ID", error_of([] { get_entry(Loki::Int2Type<5>()); }));
    // Shows that error_of does tell a good lookup from a failed one.
    EXPECT_EQ("no error", error_of([] { find_entry(4); }));
}

TEST(ClassId, EachReservedIdentifierRaisesFromItsOwnFunction)
{
    // Returns the function recorded in the error, or the empty text when the lookup raised
    // nothing.
    auto function_of = [](std::uint32_t id) {
        try {
            find_entry(id);
        } catch (const boost::exception& error) {
            return std::string(*boost::get_error_info<boost::throw_function>(error));
        }
        return std::string();
    };
    // The recorded names differ, so 5 and 100 do not share one throwing function; the name for 5
    // contains get_entry, the compile-time lookup that find_entry ends in.
    EXPECT_NE(function_of(5), function_of(100));
    EXPECT_NE(std::string::npos, function_of(5).find("get_entry"));
}
