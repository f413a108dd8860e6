// The service manager through the real qel-core, qel-srvc and qel-logger in a temporary
// root, with service plug-ins built by the test tree; error lines read from the dated file.
#include <gtest/gtest.h>

#include "tests/fixtures/raising.hpp"
#include "tests/srvc/srvc_support.hpp"
#include "tests/support/file_text.hpp"

using namespace srvc_test;

namespace {

// The lines a failed load must write, in order. The last is always the one with the load
// signature; the wrapper's line comes before it only when the caller says so.
strings loading_failure(const service_root& root, const std::string& name, bool wrapper_line)
{
    strings lines;
    if (wrapper_line)
        lines.push_back("Error loading or initializing module " + root.service_path(name));
    lines.push_back("Exception while loading " + name + " at " + load_signature);
    return lines;
}

}  // namespace

TEST(ServiceManager, EachFailedLoadGivesNullItsLinesAndLeavesNothingLoaded)
{
    // One failed load: what is installed, the name asked for, and the lines and events it must
    // leave.
    struct case_ {
        const char* name;
        const char* fixture;  // installed under the service name; null: no file
        std::string service;
        // False where the load ends in a missing export or an exception from Initialize, which
        // leave a single line; true for the other failures, which leave two.
        bool wrapper_line;
        // The order matters: an object that was made is destroyed before its library is unloaded.
        strings events;
    };
    const case_ cases[] = {
        {"no file", nullptr, "absent", true, {}},
        {"no CreateQelService", "no-export", "foreign", false, {}},
        {"a factory that makes nothing", "null_service", "empty", true, {"null_service factory", "null_service unloaded"}},
        {"Initialize answers false", "refuses", "refuses", true,
         {"refuses Initialize core", "refuses ~service", "refuses unloaded"}},
        {"Initialize raises", "initialize_throws", "raises", false,
         {"initialize_throws Initialize core", "initialize_throws ~service", "initialize_throws unloaded"}},
        {"a name that climbs out of the services directory", nullptr, "../recorder", true, {}},
        {"a name that climbs out further down", nullptr, "sub/../../recorder", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root and manager for each row, so that log lines and events belong to this load
        // alone.
        service_setup s;
        // The plug-in without the export has a file name of another pattern than fixture_file is
        // used for, so its path is put together here.
        if (c.fixture)
            s.root.install_file(std::string(c.fixture) == "no-export" ? std::string(QEL_FIXTURE_DIR) + "/fx-no-export.so"
                                                                     : service_root::fixture_file(c.fixture),
                              c.service);
        // What a climbing name would reach: a plug-in that must never be loaded.
        std::filesystem::copy_file(service_root::fixture_file("recorder"), s.root / "bin/recorder.so");
        // The file system resolves sub/../.. only if sub exists. With it, the name would really
        // reach bin/recorder.so, so the refusal must come from the name and not from a missing
        // file.
        std::filesystem::create_directories(s.root / "bin/services/sub");

        EXPECT_EQ(nullptr, s.services->LoadService(c.service.c_str()));
        EXPECT_EQ(loading_failure(s.root, c.service, c.wrapper_line), log_texts(s.root));
        EXPECT_EQ(c.events, s.watched.events());
        EXPECT_FALSE(s.root.is_loaded(c.service));
        EXPECT_FALSE(s.root.is_file_loaded("bin/recorder.so"));
        // No entry was left behind.
        EXPECT_EQ(nullptr, s.services->GetService(c.service.c_str()));
        EXPECT_TRUE(listed_names(s.services.services).empty());
        // Two lines less one where the wrapper's line is absent. Counted again at the end, this
        // shows that the failed get and the empty listing wrote nothing.
        EXPECT_EQ(2u - !c.wrapper_line, log_texts(s.root).size());
    }
}

// Covers each of three places, the factory, the constructor and Initialize, with two kinds of
// exception.
TEST(ServiceManager, AServiceThatRaisesItsOwnExceptionWhileItLoadsFailsThatLoadAlone)
{
    // The exception's type lives in the plug-in: it must end before the plug-in is freed.
    const char* plans[] = {"factory own",     "factory boost",    "constructor own",
                           "constructor boost", "Initialize own", "Initialize boost"};
    for (const char* plan : plans) {
        SCOPED_TRACE(plan);
        service_setup s;
        s.root.install("raises", "raises");
        {
            // Set for this block only, so the second load below runs without a plan and succeeds.
            const test_support::environment_variable raising(fixture::raise_variable, plan);
            EXPECT_EQ(nullptr, s.services->LoadService("raises"));
        }
        EXPECT_EQ(loading_failure(s.root, "raises", false), log_texts(s.root));
        EXPECT_FALSE(s.root.is_loaded("raises"));
        EXPECT_TRUE(listed_names(s.services.services).empty());
        // Nothing of the failed load stays: the next load tries again in full.
        srvc::IService* service = s.services->LoadService("raises");
        ASSERT_NE(nullptr, service);
        // Gives back the caller's use and leaves the registry's own, the one use at which
        // UnloadService agrees.
        service->Release();
        EXPECT_TRUE(s.services->UnloadService("raises", true));
        EXPECT_FALSE(s.root.is_loaded("raises"));
    }
}

TEST(ServiceManager, AServiceThatAsksTheCoreAsItGoesAtShutDownFindsOnlyWhatIsStillThere)
{
    service_setup s;
    s.root.install_library("qel-filter");
    s.root.install_library("qel-storage");
    s.root.install("asks_core_when_deleted", "asks");
    void* out = nullptr;
    // Both interfaces are got before the shutdown, so that the core has them to release. In the
    // answers below, 1 then fails although it was got here, and 4 still succeeds.
    ASSERT_EQ(0, s.services.core->GetInterface(1, &out));
    ASSERT_EQ(0, s.services.core->GetInterface(4, &out));
    ASSERT_NE(nullptr, s.services->LoadService("asks"));

    // Released in class order: qel-filter is gone, qel-srvc is going, qel-storage was never
    // loaded and must not be now, and the log manager stays until the last.
    s.services.shut_down();
    // Gathered from each file with the prefix, since the rest of the name is not known here.
    std::string written;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(s.root / "logs")))
        if (entry.path().filename().string().rfind("AsItGoes-", 0) == 0)
            written += test_support::read_file(entry.path().string());
    // An answer of 0 is success, as in the two calls above, so only the fourth interface could
    // still be had.
    EXPECT_EQ("answers 1:3 2:3 3:3 4:0\r\n", written);
    for (const char* library : {"qel-core", "qel-filter", "qel-srvc", "qel-storage", "qel-logger"})
        EXPECT_FALSE(s.root.is_file_loaded("bin/" + std::string(library) + ".so")) << library;
    EXPECT_FALSE(s.root.is_loaded("asks"));
}

// The counterpart of the names that climb out: dots are allowed as long as the path ends up
// inside.
TEST(ServiceManager, NamesThatStayInsideTheServicesDirectoryLoad)
{
    service_setup s;
    s.root.install("recorder", "recorder");
    // Two of the names pass through sub, which must exist for the file system to resolve them.
    std::filesystem::create_directories(s.root / "bin/services/sub");
    for (const char* name : {"./recorder", "sub/../recorder", "sub/./../recorder"}) {
        SCOPED_TRACE(name);
        srvc::IService* service = s.services->LoadService(name);
        ASSERT_NE(nullptr, service);
        service->Release();
        // Loaded and unloaded under the same spelling, which leaves nothing for the next name to
        // run into.
        EXPECT_TRUE(s.services->UnloadService(name, true));
    }
    EXPECT_TRUE(log_texts(s.root).empty());
}

TEST(ServiceManager, PassesCallsToTheServiceAndCountsUsesOnTheWrapper)
{
    service_setup s;
    s.root.install("recorder", "rec");

    srvc::IService* service = s.services->LoadService("rec");
    ASSERT_NE(nullptr, service);
    EXPECT_TRUE(s.root.is_loaded("rec"));
    EXPECT_EQ((strings{"recorder Initialize core"}), s.watched.events());
    // The results carry both arguments, 2 * 100 + 3 and 4 * 1000 + 5, so a swapped or lost
    // argument would show.
    EXPECT_EQ(203, service->Query(2, 3));
    EXPECT_EQ(4005, service->Control(4, 5));
    // A second Initialize is passed on like any call, null and all, and appears among the events
    // below.
    EXPECT_TRUE(service->Initialize(nullptr));
    EXPECT_STREQ("IInterface", service->GetDynamicClassName());

    // The count has no lower bound, and no count reaches the plug-in's object.
    struct step {
        bool add;
        std::int32_t count;
    };
    // The load leaves two uses, the registry's and the caller's, so AddRef gives 3 and four
    // releases lead to -1. Reaching 0 destroys nothing.
    for (const step s : {step{true, 3}, step{false, 2}, step{false, 1}, step{false, 0}, step{false, -1}})
        EXPECT_EQ(s.count, s.add ? service->AddRef() : service->Release());
    EXPECT_EQ(100, service->Query(1, 0));  // still alive and passing calls on
    EXPECT_EQ((strings{"recorder Initialize core", "recorder Query 2 3", "recorder Control 4 5",
                       "recorder Initialize null", "recorder Query 1 0"}),
              s.watched.events());
    EXPECT_TRUE(log_texts(s.root).empty());
}

TEST(ServiceManager, UnloadsOnlyAtOneUseAndSendsControlOnlyWithFlagFalse)
{
    // The flag changes only whether the service gets its notice. The refusals and their lines must
    // be the same for both.
    for (const bool flag : {false, true}) {
        SCOPED_TRACE(flag ? "flag true" : "flag false");
        service_setup s;
        s.root.install("recorder", "rec");

        srvc::IService* service = s.services->LoadService("rec");
        ASSERT_NE(nullptr, service);
        // A second load gives nothing and writes nothing; a get adds a use.
        EXPECT_EQ(nullptr, s.services->LoadService("rec"));
        // The same wrapper comes back, now with three uses: the registry's, the load's and this
        // one.
        EXPECT_EQ(service, s.services->GetService("rec"));
        EXPECT_TRUE(log_texts(s.root).empty());

        // Refused at three uses and again at two. Only the registry's own use may be left, and
        // each refusal writes its line.
        EXPECT_FALSE(s.services->UnloadService("rec", flag));
        EXPECT_EQ(2, service->Release());
        EXPECT_FALSE(s.services->UnloadService("rec", flag));
        EXPECT_EQ(1, service->Release());
        EXPECT_EQ((strings{"Can't unload rec: service is using", "Can't unload rec: service is using"}),
                  log_texts(s.root));
        EXPECT_TRUE(s.root.is_loaded("rec"));

        EXPECT_TRUE(s.services->UnloadService("rec", flag));
        strings expected{"recorder Initialize core"};
        // The notice is Control(1, 0), and it reaches the service before its destructor runs.
        if (!flag)
            expected.push_back("recorder Control 1 0");
        expected.insert(expected.end(), {"recorder ~service", "recorder unloaded"});
        EXPECT_EQ(expected, s.watched.events());
        EXPECT_FALSE(s.root.is_loaded("rec"));
        EXPECT_EQ(nullptr, s.services->GetService("rec"));
        // The service is unknown by now, so this fails without a line; the count of two at the end
        // confirms it.
        EXPECT_FALSE(s.services->UnloadService("rec", flag));

        // Loaded again, afresh: a new object.
        ASSERT_NE(nullptr, s.services->LoadService("rec"));
        // A new Initialize after the unload shows that no old object was kept and handed out
        // again.
        EXPECT_EQ("recorder Initialize core", s.watched.events().back());
        EXPECT_EQ(2u, log_texts(s.root).size());
    }
}

TEST(ServiceManager, AControlThatRaisesKeepsTheServiceAndWritesItsLine)
{
    service_setup s;
    s.root.install("control_throws", "ctl");

    srvc::IService* service = s.services->LoadService("ctl");
    ASSERT_NE(nullptr, service);
    // Down to one use, so that the unload gets as far as the notice.
    service->Release();
    // The exception ends the unload, not the program, and the service stays registered and loaded.
    EXPECT_FALSE(s.services->UnloadService("ctl", false));
    EXPECT_EQ((strings{"Exception on unload ctl at " + unload_signature}), log_texts(s.root));
    // This get adds a use, which has to be released before the next unload can succeed.
    EXPECT_EQ(service, s.services->GetService("ctl"));
    EXPECT_TRUE(s.root.is_loaded("ctl"));

    // With flag true Control is not called, so the unload goes through.
    service->Release();
    EXPECT_TRUE(s.services->UnloadService("ctl", true));
    // One Control in all, from the failed attempt, and the object is destroyed just once.
    EXPECT_EQ((strings{"control_throws Initialize core", "control_throws Control 1 0", "control_throws ~service",
                       "control_throws unloaded"}),
              s.watched.events());
    EXPECT_EQ(1u, log_texts(s.root).size());
}

TEST(ServiceManager, NullArgumentsAndUnknownNamesFailWithoutALine)
{
    service_setup s;
    s.root.install("recorder", "rec");
    core::list_record record;
    // A known pointer put in the record beforehand. The comparison further down is of addresses,
    // so it shows that a listing with nothing to give leaves the record alone.
    const char* const untouched = "untouched";
    Loki::Field<0>(record) = untouched;

    EXPECT_EQ(nullptr, s.services->LoadService(nullptr));
    EXPECT_EQ(nullptr, s.services->GetService(nullptr));
    EXPECT_FALSE(s.services->UnloadService(nullptr, false));
    EXPECT_EQ(nullptr, s.services->GetService("rec"));
    EXPECT_FALSE(s.services->UnloadService("rec", false));
    EXPECT_EQ(nullptr, s.services->ListFirst(nullptr));
    EXPECT_EQ(nullptr, s.services->ListFirst(&record));  // nothing loaded
    EXPECT_EQ(untouched, Loki::Field<0>(record));
    // Closing no cursor counts as success, unlike the other calls with null.
    EXPECT_TRUE(s.services->ListClose(nullptr));
    EXPECT_STREQ("service_manager", s.services->GetTypeName());

    ASSERT_NE(nullptr, s.services->LoadService("rec"));
    // With a service loaded the cursor is real, so the two failures that follow are due to the
    // null arguments. The cursor can still be closed after them.
    void* cursor = s.services->ListFirst(&record);
    ASSERT_NE(nullptr, cursor);
    EXPECT_FALSE(s.services->ListNext(nullptr, &record));
    EXPECT_FALSE(s.services->ListNext(cursor, nullptr));
    EXPECT_TRUE(s.services->ListClose(cursor));
    // Names differ by case: "REC" is another service.
    EXPECT_EQ(nullptr, s.services->GetService("REC"));
    // Not even an empty log file was made.
    EXPECT_TRUE(std::filesystem::is_empty(s.root / "logs"));
}

// Loaded as b, A, a and listed as A, a, b: upper case comes first, since A is byte 65 and a is 97.
TEST(ServiceManager, ListsInByteOrderAndItsNamesOutliveTheirServicesUntilClose)
{
    service_setup s;
    for (const char* name : {"b", "A", "a"}) {
        s.root.install("recorder", name);
        srvc::IService* service = s.services->LoadService(name);
        ASSERT_NE(nullptr, service) << name;
        service->Release();
    }

    core::list_record record;
    void* cursor = s.services->ListFirst(&record);
    ASSERT_NE(nullptr, cursor);
    // Keeps the bare pointers and not copies, so that reading them later tests how long the names
    // live.
    std::vector<const char*> names{Loki::Field<0>(record)};
    while (s.services->ListNext(cursor, &record))
        names.push_back(Loki::Field<0>(record));
    EXPECT_FALSE(s.services->ListNext(cursor, &record));  // and false again at the end
    // At the end the record is left as it was, with the last name in it.
    EXPECT_EQ("b", std::string(Loki::Field<0>(record)));

    // The services go while the cursor is still open. A new listing is empty at once, but the open
    // one keeps its names.
    for (const char* name : {"a", "A", "b"})
        EXPECT_TRUE(s.services->UnloadService(name, true)) << name;
    EXPECT_TRUE(listed_names(s.services.services).empty());
    ASSERT_EQ(3u, names.size());
    // Turning the pointers into strings reads the memory here, before ListClose may free it.
    EXPECT_EQ((strings{"A", "a", "b"}), strings(names.begin(), names.end()));  // read after the unloads
    EXPECT_TRUE(s.services->ListClose(cursor));
}

// The names are loaded in mixed order, so the order of the events can't be that of loading or its
// reverse.
TEST(ServiceManager, DestructionUnloadsEveryServiceGreatestNameFirstWithoutCallingIt)
{
    service_setup s;
    const strings names{"a", "c", "b"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        s.root.install("recorder", names[i]);
        srvc::IService* service = s.services->LoadService(names[i].c_str());
        ASSERT_NE(nullptr, service);
        // The recorder repeats the tag in its destructor's event, which tells three objects of the
        // same plug-in apart: a is 97, b is 98 and c is 99.
        service->Control(7, static_cast<std::uint32_t>(names[i][0]));  // tagged with its name's byte
        // An UnloadService would refuse at this count. The manager's end goes ahead regardless.
        s.services->GetService(names[i].c_str());                      // a use count of 3
    }
    s.watched.log.clear();

    s.services.shut_down();
    // No "Control 1 0" appears: at the manager's end the services are not sent the unload notice.
    // Each library is unloaded before the next object goes.
    EXPECT_EQ((strings{"recorder ~service 99", "recorder unloaded", "recorder ~service 98", "recorder unloaded",
                       "recorder ~service 97", "recorder unloaded"}),
              s.watched.events());
    for (const auto& name : names)
        EXPECT_FALSE(s.root.is_loaded(name)) << name;
    EXPECT_FALSE(s.root.is_file_loaded("bin/qel-srvc.so"));
    EXPECT_TRUE(log_texts(s.root).empty());
}

TEST(ServiceManager, AServiceThatUnloadsAnotherAsTheManagerGoesSendsItsNotice)
{
    service_setup s;
    fixture::callback_script script;
    // Names the service that z unloads from its destructor.
    script.notice_name = "a";
    // The plug-ins find the script through an environment variable that holds its address, so the
    // script must live as long as they may run.
    environment_pointer pointer(fixture::service_script_variable, &script);
    for (const char* name : {"a", "b"})
        s.root.install("recorder", name);
    s.root.install("unloads_when_deleted", "z");
    for (const char* name : {"a", "b", "z"}) {
        srvc::IService* service = s.services->LoadService(name);
        ASSERT_NE(nullptr, service);
        // Leaves one use each, without which z could not unload a.
        service->Release();
    }
    // A notice before: the manager's record of notices has held one.
    ASSERT_TRUE(s.services->UnloadService("b", false));
    s.watched.log.clear();

    s.services.shut_down();
    // As the greatest name z goes first, and the whole unload of a, notice included, takes place
    // inside its destructor. That is why the events of a come before any of z.
    EXPECT_EQ((strings{"recorder Control 1 0", "recorder ~service", "recorder unloaded",
                       "unloads_when_deleted UnloadService true", "unloads_when_deleted ~service",
                       "unloads_when_deleted unloaded"}),
              s.watched.events());
}

// A lock that did not nest would hang here, since Initialize runs inside LoadService and calls the
// manager again.
TEST(ServiceManager, APlugInMayCallBackFromInitializeOnTheSameThread)
{
    struct case_ {
        const char* name;
        const char* loads;    // what the plug-in's Initialize loads
        bool outer_result;    // whether the outer LoadService gives a service
        strings listed;       // what its listing saw
    };
    const case_ cases[] = {
        {"another service", "helper", true, {"helper"}},
        // The nested load of its own name stands; the outer one goes again, giving null.
        {"its own name", "caller", false, {"caller"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the setup, as is the pointer to it, so both are destroyed only after the
        // services are gone.
        fixture::callback_script script;
        script.load_on_initialize = c.loads;
        environment_pointer pointer(fixture::service_script_variable, &script);
        service_setup s;
        s.root.install("calls_back", "caller");
        s.root.install("recorder", "helper");

        // The plug-in makes its nested load and its listing during this call and leaves the
        // results in the script.
        srvc::IService* outer = s.services->LoadService("caller");
        EXPECT_EQ(c.outer_result, outer != nullptr);
        ASSERT_NE(nullptr, script.loaded);
        // The listing saw the nested service but not the outer one, which is not registered until
        // its Initialize has returned.
        EXPECT_EQ(c.listed, script.listed);
        // The registry holds the very object the nested load returned, also where the outer load
        // of that name failed.
        EXPECT_EQ(script.loaded, s.services->GetService(c.loads));
        EXPECT_EQ(c.outer_result ? (strings{"caller", "helper"}) : (strings{"caller"}),
                  listed_names(s.services.services));
        EXPECT_TRUE(log_texts(s.root).empty());

        // Back to the registry's own use: the nested load's reference and the get's go.
        EXPECT_EQ(2, script.loaded->Release());
        EXPECT_EQ(1, script.loaded->Release());
        EXPECT_TRUE(s.services->UnloadService(c.loads, true));
        // When the plug-in loaded its own name there is no outer service, and the unload above has
        // already removed caller.
        if (outer) {
            outer->Release();
            EXPECT_TRUE(s.services->UnloadService("caller", true));
        }
        EXPECT_FALSE(s.root.is_loaded("caller"));
        EXPECT_FALSE(s.root.is_loaded("helper"));
    }
}

// The notice is sent while the service is still registered and whole, so it can call back about
// its own name. The uses are counted again after it, and only then is the service removed.
TEST(ServiceManager, AnUnloadNoticeThatCallsBackLeavesTheServiceWholeUntilNobodyUsesIt)
{
    struct case_ {
        const char* name;
        const char* fixture;  // installed as "own"; its notice calls back about "own"
        bool unloaded;        // what the outer UnloadService (own, false) answers
        strings lines;
        strings events;       // without the fixture's name
    };
    const case_ cases[] = {
        // The nested unload answers false and changes nothing; the outer one goes on.
        {"the notice unloads its own name", "unloads_in_notice", true, {},
         {"Initialize core", "Control 1 0", "UnloadService false", "~service", "unloaded"}},
        // The reference taken in the notice keeps the service until it is given back.
        {"the notice takes a reference to its own name", "gets_in_notice", false,
         {"Can't unload own: service is using"},
         {"Initialize core", "Control 1 0", "GetService service", "Query 2 3", "~service", "unloaded"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::callback_script script;
        script.notice_name = "own";
        environment_pointer pointer(fixture::service_script_variable, &script);
        service_setup s;
        s.root.install(c.fixture, "own");

        srvc::IService* service = s.services->LoadService("own");
        ASSERT_NE(nullptr, service);
        // One use is left, so the outer unload passes its first check and sends the notice.
        EXPECT_EQ(1, service->Release());
        EXPECT_EQ(c.unloaded, s.services->UnloadService("own", false));
        EXPECT_EQ(c.lines, log_texts(s.root));
        if (!c.unloaded) {
            // The reference from the notice is to the same wrapper, which still works and is still
            // listed after the refusal.
            ASSERT_EQ(service, script.got_in_notice);
            EXPECT_EQ((strings{"own"}), listed_names(s.services.services));
            EXPECT_EQ(203, script.got_in_notice->Query(2, 3));
            // Gives back what the notice took. The registry's use is then the only one again.
            EXPECT_EQ(1, script.got_in_notice->Release());
            // With flag true no second notice goes out, so the events hold a single Control.
            EXPECT_TRUE(s.services->UnloadService("own", true));
        }
        strings events;
        // The fixture puts its name before each event, and the rows leave it out.
        for (const auto& event : c.events)
            events.push_back(std::string(c.fixture) + " " + event);
        EXPECT_EQ(events, s.watched.events());
        EXPECT_FALSE(s.root.is_loaded("own"));
        EXPECT_EQ(nullptr, s.services->GetService("own"));
    }
}

TEST(ServiceManager, WithoutTheLogManagerLinesAreLostAndTheNextLineTriesAgain)
{
    // The root is set up without the log manager, which is installed only further down.
    service_root root(false);
    root.install("recorder", "rec");
    host services(root);
    EXPECT_EQ(nullptr, services->LoadService("absent"));
    // Loading works without a log, and leaves two uses, so both unloads of rec are refused.
    ASSERT_NE(nullptr, services->LoadService("rec"));
    EXPECT_FALSE(services->UnloadService("rec", true));  // in use, and its line lost
    // The lines of the failed load and the refused unload went nowhere, and neither call failed in
    // another way for it.
    EXPECT_TRUE(std::filesystem::is_empty(root / "logs"));

    // Added while the manager runs: the earlier failure to find it must not be remembered.
    root.install_library("qel-logger");
    EXPECT_EQ(nullptr, services->LoadService("absent"));
    EXPECT_FALSE(services->UnloadService("rec", true));
    // Only the lines of the last two calls. Those lost before are not written afterwards.
    strings expected = loading_failure(root, "absent", true);
    expected.push_back("Can't unload rec: service is using");
    EXPECT_EQ(expected, log_texts(root));
    EXPECT_TRUE(root.is_file_loaded("bin/qel-logger.so"));
}
