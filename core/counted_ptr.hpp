#pragma once

namespace core {

// A pointer with a separately allocated count of holders; the last holder deletes the
// object. Neither atomic nor locked: holders sharing a count live under one lock.
template <class T>
class counted_ptr {
public:
    counted_ptr() : p(nullptr), count(new int(1)) {}

    explicit counted_ptr(T* object) : p(object), count(nullptr)
    {
        try {
            count = new int(1);
        } catch (...) {
            delete object;
            throw;
        }
    }

    counted_ptr(const counted_ptr& other) : p(other.p), count(other.count) { ++*count; }

    counted_ptr& operator=(const counted_ptr& other)
    {
        // Taking the new count first keeps self-assignment from deleting the object.
        ++*other.count;
        T* old_p = p;
        int* old_count = count;
        p = other.p;
        count = other.count;
        release(old_p, old_count);
        return *this;
    }

    ~counted_ptr() { release(p, count); }

    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    T* get() const { return p; }
    explicit operator bool() const { return p != nullptr; }

    // Holders sharing this object, for tests and diagnostics.
    int use_count() const { return *count; }

private:
    static void release(T* object, int* holders)
    {
        if (--*holders == 0) {
            delete holders;
            delete object;
        }
    }

    T* p;
    int* count;
};

}  // namespace core
