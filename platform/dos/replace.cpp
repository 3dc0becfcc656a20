// Host files written whole, by the host's own replacement: links followed to a regular file, the
// mode kept, the bytes on the disk before the rename.
#include "bsedos.h"
#include "dos/drives.h"
#include "hostfile/replace_file.h"

APIRET DosReplaceHostFile(PCSZ pszHostPath, const void* pb, ULONG cb) {
    if (!pszHostPath || pszHostPath[0] != '/' || (!pb && cb != 0)) return ERROR_INVALID_PARAMETER;
    hostfile::ReplaceTarget target;
    hostfile::ReplaceError error;
    if (hostfile::OpenReplaceTarget(pszHostPath, target, error) &&
        hostfile::ReplaceFileAt(target.dirFd(), target.name(), pb, cb, {hostfile::Links::Follow, true}, error))
        return NO_ERROR;
    return error.errnum == 0 ? ERROR_ACCESS_DENIED : platform::dos::ErrorFromErrno(error.errnum, ERROR_PATH_NOT_FOUND);
}
