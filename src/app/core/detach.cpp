/*
 * Turns an exception into its readable type name for the warning about a failed task.
 */
#include "app/core/detach.h"

#include <QDebug>
#include <QString>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace zidurez {

QString exceptionTypeName(std::exception_ptr error) {
    // Rethrowing a null exception_ptr is undefined, so it is answered first.
    if (!error)
        return QStringLiteral("none");
    try {
        std::rethrow_exception(error);
    } catch (...) {
        // The dynamic type can be read only while the exception is being handled, hence the
        // rethrow.
        const std::type_info *type = abi::__cxa_current_exception_type();
        if (!type)
            return QStringLiteral("unknown");
        int status = 0;
        // __cxa_demangle allocates with malloc, so std::free must release it.
        std::unique_ptr<char, void (*)(void *)> demangled(
            abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
        return QString::fromLatin1(status == 0 && demangled ? demangled.get() : type->name());
    }
}

void reportDetachedError(std::exception_ptr error) {
    qWarning().noquote() << "A background task failed with" << exceptionTypeName(error);
}

} // namespace zidurez
