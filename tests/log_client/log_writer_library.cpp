// A library with the log client compiled in, whose manager writes lines through it and
// reports what core::get_client raised.
#include <exception>
#include <stdexcept>

#include <boost/exception/get_error_info.hpp>

#include "core/error_info.hpp"
#include "core/library.hpp"
#include "dyn/loader_exception.hpp"
#include "logger/manager.hpp"
#include "tests/log_client/log_writer.hpp"

namespace {

// The type the test expects by name, the message and the error information attached.
void record_error(const std::exception& error, fixture::write_answer* answer)
{
    answer->raised = true;
    answer->text = error.what();
    // The first cast that matches names the type, so the loader's own exception is asked for
    // before the general standard ones.
    answer->error_type = dynamic_cast<const dyn::LoaderException*>(&error)  ? "dyn::LoaderException"
                         : dynamic_cast<const std::runtime_error*>(&error) ? "std::runtime_error"
                         : dynamic_cast<const std::logic_error*>(&error)   ? "std::logic_error"
                                                                           : "other";
    // A cross cast: it succeeds only when the raised object also derives from boost::exception.
    // Otherwise the answer keeps the values it was reset to.
    const auto* info = dynamic_cast<const boost::exception*>(&error);
    if (!info)
        return;
    // Null means that no code was attached. The separate flag tells an attached code of 0 from
    // none.
    if (const int* code = boost::get_error_info<core::core_retcode_tag>(*info)) {
        answer->has_retcode = true;
        answer->retcode = *code;
    }
    if (const char* const* function = boost::get_error_info<boost::throw_function>(*info))
        answer->throw_function = *function;
    if (const char* const* file = boost::get_error_info<boost::throw_file>(*info))
        answer->throw_file = *file;
}

template <class Action>
void answering(fixture::write_answer* answer, Action action)
{
    *answer = fixture::write_answer();
    // The answer was reset first, so a reused one shows nothing of an earlier call. Exceptions not
    // derived from std::exception pass through to the caller.
    try {
        action();
    } catch (const std::exception& error) {
        record_error(error, answer);
    }
}

class log_writer : public fixture::ILogWriter {
public:
    void WriteLine(const char* const* pieces, int count, fixture::write_answer* answer) override
    {
        answering(answer, [&] {
            logger::manager& client = core::get_client();
            // Noted before the line is written, so the answer names the client even when writing
            // raises.
            answer->client = &client;
            // The stream object is destroyed as the action ends, so its destructor has run before
            // WriteLine returns.
            logger::log_stream line(&client, 2);
            for (int i = 0; i < count; ++i)
                line << pieces[i];
        });
    }

    void GetClient(fixture::write_answer* answer) override
    {
        answering(answer, [&] { answer->client = &core::get_client(); });
    }
};

}  // namespace

QEL_LIBRARY_FACTORY(CreateLogWriterLibrary, core::Library<log_writer, fixture::ILogWriter>)
