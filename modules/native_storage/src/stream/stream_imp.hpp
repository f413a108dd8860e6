#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "storage/stream.hpp"

namespace storage {

// A byte stream on one file, through a standard buffered file stream: reading and writing
// share the file's one position and its end-of-file, failure and bad flags. It counts
// its references (plainly, without a lock) and deletes itself at the last Release. The
// file is close-on-exec, and a read-only file (no write bit for anyone) is never opened
// for writing.
class stream_imp : public IBasicStream<char> {
public:
    // Opens the file; raises "Can't open file" (a std::runtime_error carrying
    // file_name_info_tag and openmode_info_tag) when it cannot. The count starts at 0: the
    // creator takes the first reference.
    stream_imp(const std::string& path, eOpenMode mode);
    ~stream_imp() override;

    std::int32_t AddRef() override;
    std::int32_t Release() override;

    std::int32_t Read(char* buffer, std::int32_t count) override;
    std::int32_t Write(const char* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, std::int32_t origin, std::int32_t which) override;
    std::int64_t Tell(std::int32_t which) override;

    void open_file(const std::string& path, eOpenMode mode);

private:
    bool failed() const;
    void move(std::int64_t offset, int direction, ePosition which);
    std::int64_t position(ePosition which);

    std::int32_t references;
    std::unique_ptr<std::streambuf> file_buffer;  // the open file's buffer
    std::iostream file;
};

}  // namespace storage
