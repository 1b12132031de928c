#pragma once

// The program's side of the UNO bridge: conversions between Qt and UNO values, and the office
// objects behind the OfficeSuite interfaces. Only the UNO files include this.

#include "CallWatch.h"
#include "EngineDefaults.h"
#include "Failure.h"
#include "OfficeSuite.h"

#include <QString>
#include <chrono>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

namespace tallowmere::uno {

namespace css = com::sun::star;

rtl::OUString toOUString(const QString& text);
QString fromUno(const rtl::OUString& text);
// Turns the UNO exception being handled into the program's own failure.
[[noreturn]] void rethrowAsFailure();

// Our own end of the bridge, bootstrapped from the office's installation so that it knows
// every office type.
css::uno::Reference<css::uno::XComponentContext> localContext(const QString& officeProgramFolder);

// Every call into the office runs under a time limit: an office that does not answer in time
// is ended, the call fails, and the next call starts a fresh office.
struct OfficeCalls
{
    CallWatch watch;
    std::chrono::milliseconds limit{std::chrono::seconds(engine_defaults::CallTimeoutSeconds)};

    template <class Call> void run(Call&& call)
    {
        bool stopped = false;
        const CallWatch::Verdict verdict = watch.run(limit, [&] {
            try {
                call();
            } catch (const css::lang::DisposedException&) {
                stopped = true;
            } catch (const css::uno::Exception&) {
                if (!watch.processAlive())
                    stopped = true;
                else
                    rethrowAsFailure();
            }
        });
        throwIfFailed(verdict, stopped);
    }

    // Throws the office's failure that ended a call (it took too long, grew too large or the
    // office stopped), if one did.
    void throwIfFailed(CallWatch::Verdict verdict, bool stopped) const;
};

// The office's service manager, reached through the given context.
std::shared_ptr<OfficeServiceManager>
makeServiceManager(std::shared_ptr<OfficeCalls> calls,
                   css::uno::Reference<css::uno::XComponentContext> context);

} // namespace tallowmere::uno
