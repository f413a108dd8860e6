// Texts near the 2 GiB limit of the directory settings, offered to the real qel-core.so.
//
// This program's allocator answers every request of a gigabyte or more as exhausted memory
// would, and remembers the largest. A text near 2 GiB then costs nothing to offer: the test
// sees whether the registry admitted it (it asked for room for it) or refused it before
// allocating, without the 12 GiB that the text and its five derived paths would take.
#include <atomic>
#include <cstdlib>
#include <map>
#include <new>

#include <sys/mman.h>

#include <gtest/gtest.h>

#include "tests/core_registry/registry_support.hpp"

namespace {

constexpr std::size_t refused_from = std::size_t(1) << 30;
std::atomic<std::size_t> largest_refused{0};

void* allocate(std::size_t size)
{
    if (size >= refused_from) {
        std::size_t seen = largest_refused.load();
        while (seen < size && !largest_refused.compare_exchange_weak(seen, size)) {
        }
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* allocate_or_null(std::size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// Every form a library may call, so that no memory crosses between this allocator and another.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

using namespace registry_test;

namespace {

// The longest derived path is the base + "/bin/services"; with its zero it fills the signed
// 32-bit result of GetPath exactly.
constexpr std::uint32_t longest_base = 2147483647u - sizeof("/bin/services");

// 4 GiB of zero bytes, mapped but never written: reading them touches no memory of our own.
class untouched_text {
public:
    untouched_text()
        : bytes(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0))
    {
        if (bytes == MAP_FAILED)
            throw std::runtime_error("cannot map the text");
    }
    untouched_text(const untouched_text&) = delete;
    untouched_text& operator=(const untouched_text&) = delete;
    ~untouched_text() { ::munmap(bytes, size); }

    const char* data() const { return static_cast<const char*>(bytes); }

private:
    static constexpr std::size_t size = std::size_t(1) << 32;
    void* bytes;
};

using path_table = std::map<std::uint32_t, std::string>;

path_table table_of(core::ICore* core)
{
    path_table table;
    for (std::uint32_t key = 0; key <= 8; ++key)
        table[key] = read_path(core, key);
    return table;
}

}  // namespace

TEST(PathLimit, SetPathAdmitsATextOnlyWhileEveryPathItDerivesFitsTheSignedResult)
{
    const std::string root = "C:/app";
    const std::uint32_t root_services = static_cast<std::uint32_t>((root + "/bin/services").size());
    struct case_ {
        const char* name;
        bool root_first;  // SetPath(1, "C:/app") before the long text
        std::uint32_t key;
        std::uint32_t length;
        bool admitted;
    };
    const case_ cases[] = {
        {"the longest derived path fills the result", false, 1, longest_base, true},
        {"one byte more", false, 1, longest_base + 1, false},
        {"a root that fits alone but not with its suffixes", false, 1, 2147483646u, false},
        {"a root that does not fit alone", false, 1, 2147483647u, false},
        {"a length negative as signed", false, 1, 2147483648u, false},
        {"appended to a root, up to the limit", true, 1, longest_base - 6, true},
        {"appended to a root, one byte past", true, 1, longest_base - 5, false},
        {"appended to a derived key, up to the limit", true, 4, longest_base - root_services, true},
        {"appended to a derived key, one byte past", true, 4, longest_base - root_services + 1, false},
        {"another key, up to the limit", true, 7, longest_base, true},
        {"another key, one byte past", true, 7, longest_base + 1, false},
    };
    loaded_core core;
    const untouched_text text;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry cores(core);
        if (c.root_first) {
            ASSERT_TRUE(cores->SetPath(1, root.data(), static_cast<std::uint32_t>(root.size())));
        }
        path_table expected = table_of(cores.core);
        if (expected[c.key] == "(absent)")
            expected[c.key] = "";  // the key is created before the length is judged

        largest_refused = 0;
        // Admitted, the text meets the exhausted allocator; refused, it meets the limit.
        // Both end as false with every text as it was.
        EXPECT_FALSE(cores->SetPath(c.key, text.data(), c.length));
        if (c.admitted) {
            EXPECT_GT(largest_refused.load(), c.length) << "the text was not admitted";
        } else {
            EXPECT_EQ(0u, largest_refused.load()) << "the text was admitted";
        }
        EXPECT_EQ(expected, table_of(cores.core));
    }
}
