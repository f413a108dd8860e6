// A service that lists its registry as it is deleted, through the real qel-core, qel-srvc
// and qel-logger: it sees only the services still loaded.
#include <gtest/gtest.h>

#include "tests/fixtures/registry_listing.hpp"
#include "tests/srvc/srvc_support.hpp"

using namespace srvc_test;

namespace {

const char lister[] = "lists_when_deleted";

// The fixture service installed under the name and loaded, with the registry's use alone.
void load(service_setup& s, const char* fixture, const std::string& name)
{
    s.root.install(fixture, name);
    srvc::IService* service = s.services->LoadService(name.c_str());
    ASSERT_NE(nullptr, service) << name;
    service->Release();
}

// The lister under the name with recorders under the others beside it, and the log from
// then on.
void load_beside(service_setup& s, const std::string& name, const strings& others)
{
    load(s, lister, name);
    for (const auto& other : others)
        load(s, "recorder", other);
    s.watched.log.clear();
}

// What the fixture records from its listing, its deletion and its library's unload.
strings lister_goes(const std::string& listed)
{
    const std::string source = std::string(lister) + " ";
    return {source + listed, source + "~service", source + "unloaded"};
}

}  // namespace

TEST(ServiceManager, AServiceThatListsAsItIsUnloadedSeesOnlyTheOthers)
{
    for (const auto& c : fixture::unload_listing_cases) {
        SCOPED_TRACE(c.name);
        service_setup s;
        load_beside(s, "m", c.others);
        EXPECT_TRUE(s.services->UnloadService("m", true));
        EXPECT_EQ(lister_goes(c.listed), s.watched.events());
        EXPECT_EQ(c.others, listed_names(s.services.services));
        EXPECT_TRUE(log_texts(s.root).empty());
    }
}

TEST(ServiceManager, AtTheManagersEndEachServiceThatListsSeesOnlyTheSmallerNames)
{
    service_setup s;
    for (const char* name : {"b", "c", "a"})
        load(s, lister, name);
    s.watched.log.clear();

    s.services.shut_down();
    strings expected;
    for (const char* listed : {"listed a b", "listed a", "listed nothing"}) {
        const strings goes = lister_goes(listed);
        expected.insert(expected.end(), goes.begin(), goes.end());
    }
    EXPECT_EQ(expected, s.watched.events());
    EXPECT_TRUE(log_texts(s.root).empty());
}
