#pragma once

namespace logger::detail {

// Writes "[ at " + signature + " ]: " + text + "\n" on the standard error stream for the
// exception being handled: boost's diagnostic information for the boost.exception
// family, the what text of another std::exception, "Unknown exception" for the rest.
// Call only from a catch block. A report that cannot be written is lost; a standard
// error whose reader has gone neither ends nor signals the process.
void report_current_exception(const char* signature) noexcept;

}  // namespace logger::detail
