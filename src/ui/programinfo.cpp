/*
 * Packs three build-time macros into the version that the platform reports.
 */
#include "ui/programinfo.h"

ProgramVersion programVersion()
{
    return {KTPON_VERSION_MAJOR, KTPON_VERSION_MINOR, KTPON_VERSION_PATCH};
}
