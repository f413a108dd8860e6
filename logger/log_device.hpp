#pragma once

#include <ios>
#include <sstream>
#include <string>

#include <boost/iostreams/categories.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

namespace logger {

// A boost.iostreams sink whose copies share one text; each copy that goes hands a
// non-empty text to the client as one line. The stream object keeps one copy and drops
// the others before any text arrives, so one stream object gives one line, or none.
template <class Client>
class log_device {
public:
    using char_type = char;
    using category = boost::iostreams::sink_tag;

    log_device(Client* client, int level)
        : client(client), text(boost::make_shared<std::stringstream>(std::ios::in | std::ios::out)), level(level)
    {
    }

    // Copies share the text and write it too, if it is there when they go.
    log_device(const log_device&) = default;

    ~log_device()
    {
        try {
            const std::string line = text->str();
            if (!line.empty())
                client->write_line(level, line);
        } catch (...) {
            // Raised inside the stream's destruction: the line is lost.
        }
    }

    std::streamsize write(const char* characters, std::streamsize count)
    {
        text->write(characters, count);
        return *text ? count : -1;
    }

private:
    Client* client;
    boost::shared_ptr<std::stringstream> text;
    int level;
};

}  // namespace logger
