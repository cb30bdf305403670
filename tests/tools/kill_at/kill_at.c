/* A library preloaded into the real program (LD_PRELOAD) that kills it with SIGKILL at one
 * placed moment: the N-th open, rename or unlink of a path that holds a given text, or the N-th
 * journal line of a given kind. The crash trials place their kills with it.
 *
 *   VORN_KILL_OP    open | rename | unlink | line | any (any operation that changes the file
 *                   system or talks to a peer: an open for writing, a rename, an unlink or
 *                   remove, a mkdir or rmdir of a path that holds VORN_KILL_PATH, and every
 *                   connect)
 *   VORN_KILL_PATH  a text the path holds (for rename: the old or the new path; for line: the
 *                   journal's path, ".lavoro" when unset)
 *   VORN_KILL_LINE  for line: the line's kind, its first field ("K", "X", "D", ...; "C" of the
 *                   code reservations)
 *   VORN_KILL_N     which matching call kills (1 when unset)
 *   VORN_KILL_WHEN  before (the call is not made) or after (it has been made; the default for
 *                   line, as a line is written to be kept)
 *   VORN_KILL_MARK  a file created just before the kill, holding the path of the call that
 *                   killed (the trial knows the kill was placed, and where)
 *   VORN_KILL_SIGNAL STOP: the program is stopped there (SIGSTOP) instead of killed, once, and
 *                   goes on when it is continued (SIGCONT): the trial changes its world there
 *   VORN_KILL_FROM  calls are counted only from the first open (of any kind) of a path that
 *                   holds this text on (".lavoro": from the resume's reading of a journal)
 *   VORN_KILL_TRACE a file that gets one line per counted call ("N op path"): a run that is
 *                   not killed (VORN_KILL_N beyond its calls) tells how many there are
 *
 * The library leaves the environment of the programs the server starts: only the server dies.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

enum Op { OP_NONE, OP_OPEN, OP_RENAME, OP_UNLINK, OP_LINE, OP_ANY };

static enum Op op = OP_NONE;
static char pathText[512];
static char lineKind[16];
static long target = 1;
static int after = 0;
static char mark[1024];
static int stopOnly;    /* VORN_KILL_SIGNAL=STOP */
static int stoppedOnce; /* the stop was made: the program goes on as if unwatched */
static atomic_long seen;
static char fromText[512];  /* VORN_KILL_FROM */
static atomic_int counting; /* from the first open of fromText on (at once without it) */
static char trace[1024];    /* VORN_KILL_TRACE */
static char killing[1024];  /* the path of the call that kills */

__attribute__((constructor)) static void setUp(void) {
    const char* o = getenv("VORN_KILL_OP");
    const char* p = getenv("VORN_KILL_PATH");
    const char* l = getenv("VORN_KILL_LINE");
    const char* n = getenv("VORN_KILL_N");
    const char* w = getenv("VORN_KILL_WHEN");
    const char* m = getenv("VORN_KILL_MARK");
    const char* s = getenv("VORN_KILL_SIGNAL");
    const char* from = getenv("VORN_KILL_FROM");
    const char* t = getenv("VORN_KILL_TRACE");
    if (!o)
        return;
    snprintf(fromText, sizeof fromText, "%s", from ? from : "");
    snprintf(trace, sizeof trace, "%s", t ? t : "");
    counting = !*fromText;
    op = !strcmp(o, "open")     ? OP_OPEN
         : !strcmp(o, "rename") ? OP_RENAME
         : !strcmp(o, "unlink") ? OP_UNLINK
         : !strcmp(o, "line")   ? OP_LINE
         : !strcmp(o, "any")    ? OP_ANY
                                : OP_NONE;
    snprintf(pathText, sizeof pathText, "%s", p ? p : (op == OP_LINE ? ".lavoro" : ""));
    snprintf(lineKind, sizeof lineKind, "%s", l ? l : "");
    snprintf(mark, sizeof mark, "%s", m ? m : "");
    target = n && *n ? atol(n) : 1;
    stopOnly = s && !strcmp(s, "STOP");
    after = w ? !strcmp(w, "after") : op == OP_LINE;
    /* The programs the server starts run without the kill. */
    const char* preload = getenv("LD_PRELOAD");
    if (preload) {
        char kept[4096] = "";
        char copy[4096];
        snprintf(copy, sizeof copy, "%s", preload);
        char* save = NULL;
        for (char* t = strtok_r(copy, ": ", &save); t; t = strtok_r(NULL, ": ", &save))
            if (!strstr(t, "kill_at")) {
                if (*kept)
                    strncat(kept, ":", sizeof kept - strlen(kept) - 1);
                strncat(kept, t, sizeof kept - strlen(kept) - 1);
            }
        setenv("LD_PRELOAD", kept, 1);
    }
    unsetenv("VORN_KILL_OP");
    unsetenv("VORN_KILL_TRACE");
}

static void die(void) {
    if (stopOnly && stoppedOnce)
        return;
    if (*mark) {
        const int fd = (int)syscall(SYS_openat, AT_FDCWD, mark, O_WRONLY | O_CREAT, 0644);
        if (fd >= 0) {
            syscall(SYS_write, fd, killing, strlen(killing));
            close(fd);
        }
    }
    if (stopOnly) {
        stoppedOnce = 1;
        kill(getpid(), SIGSTOP);
        return;
    }
    kill(getpid(), SIGKILL);
}

/* Appends the counted call to the trace (raw system calls: nothing here is counted again). */
static void traced(long n, const char* what, const char* path) {
    if (!*trace)
        return;
    char text[1200];
    const int len = snprintf(text, sizeof text, "%ld %s %s\n", n, what, path ? path : "");
    const int fd = (int)syscall(SYS_openat, AT_FDCWD, trace, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
        syscall(SYS_write, fd, text, (size_t)(len < (int)sizeof text ? len : (int)sizeof text - 1));
        close(fd);
    }
}

/* Whether this call is the one that kills. */
static int placed(enum Op kind, const char* a, const char* b) {
    if (op != kind && !(op == OP_ANY && kind != OP_LINE))
        return 0;
    if (*pathText && !(a && strstr(a, pathText)) && !(b && strstr(b, pathText)))
        return 0;
    if (!counting)
        return 0;
    const long n = atomic_fetch_add(&seen, 1) + 1;
    if (op == OP_ANY)
        traced(n, kind == OP_OPEN ? "open" : kind == OP_RENAME ? "rename" : "unlink", a);
    if (n != target)
        return 0;
    snprintf(killing, sizeof killing, "%s", a && strstr(a, pathText) ? a : b ? b : "");
    return 1;
}

/* The first open of the text counting waits for. */
static void arm(const char* path) {
    if (!counting && *fromText && path && strstr(path, fromText))
        counting = 1;
}

/* An open that any operation counts: one that may write or create. */
static int writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

typedef int (*OpenFn)(const char*, int, ...);
typedef int (*OpenAtFn)(int, const char*, int, ...);

static int openCall(const char* name, const char* path, int flags, mode_t mode) {
    arm(path);
    const int kills = (op != OP_ANY || writes(flags)) && placed(OP_OPEN, path, NULL);
    if (kills && !after)
        die();
    const int fd = REAL(name, OpenFn)(path, flags, mode);
    if (kills)
        die();
    return fd;
}

static int openAtCall(const char* name, int dir, const char* path, int flags, mode_t mode) {
    arm(path);
    const int kills = (op != OP_ANY || writes(flags)) && placed(OP_OPEN, path, NULL);
    if (kills && !after)
        die();
    const int fd = REAL(name, OpenAtFn)(dir, path, flags, mode);
    if (kills)
        die();
    return fd;
}

static mode_t modeOf(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE ? va_arg(args, mode_t) : 0;
}

int open(const char* path, int flags, ...) {
    va_list a;
    va_start(a, flags);
    const mode_t m = modeOf(flags, a);
    va_end(a);
    return openCall("open", path, flags, m);
}
int open64(const char* path, int flags, ...) {
    va_list a;
    va_start(a, flags);
    const mode_t m = modeOf(flags, a);
    va_end(a);
    return openCall("open64", path, flags, m);
}
int openat(int dir, const char* path, int flags, ...) {
    va_list a;
    va_start(a, flags);
    const mode_t m = modeOf(flags, a);
    va_end(a);
    return openAtCall("openat", dir, path, flags, m);
}
int openat64(int dir, const char* path, int flags, ...) {
    va_list a;
    va_start(a, flags);
    const mode_t m = modeOf(flags, a);
    va_end(a);
    return openAtCall("openat64", dir, path, flags, m);
}

int rename(const char* from, const char* to) {
    const int kills = placed(OP_RENAME, from, to);
    if (kills && !after)
        die();
    const int r = REAL("rename", int (*)(const char*, const char*))(from, to);
    if (kills)
        die();
    return r;
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
    const int kills = placed(OP_RENAME, from, to);
    if (kills && !after)
        die();
    const int r =
        REAL("renameat", int (*)(int, const char*, int, const char*))(fromDir, from, toDir, to);
    if (kills)
        die();
    return r;
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    const int kills = placed(OP_RENAME, from, to);
    if (kills && !after)
        die();
    const int r = REAL("renameat2", int (*)(int, const char*, int, const char*, unsigned))(
        fromDir, from, toDir, to, flags);
    if (kills)
        die();
    return r;
}

int unlink(const char* path) {
    const int kills = placed(OP_UNLINK, path, NULL);
    if (kills && !after)
        die();
    const int r = REAL("unlink", int (*)(const char*))(path);
    if (kills)
        die();
    return r;
}
int unlinkat(int dir, const char* path, int flags) {
    const int kills = placed(OP_UNLINK, path, NULL);
    if (kills && !after)
        die();
    const int r = REAL("unlinkat", int (*)(int, const char*, int))(dir, path, flags);
    if (kills)
        die();
    return r;
}
int remove(const char* path) {
    const int kills = placed(OP_UNLINK, path, NULL);
    if (kills && !after)
        die();
    const int r = REAL("remove", int (*)(const char*))(path);
    if (kills)
        die();
    return r;
}

/* A journal line: a write into a file whose path holds the text, beginning with the kind and a
 * tab, a semicolon (the code reservations' lines) or a line end. */
static int isLine(int fd, const void* data, size_t size) {
    const size_t k = strlen(lineKind);
    const char* d = (const char*)data;
    if (op != OP_LINE || size <= k || memcmp(d, lineKind, k) != 0 ||
        (d[k] != '\t' && d[k] != '\n' && d[k] != ';'))
        return 0;
    char link[64], path[1024];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return 0;
    path[n] = '\0';
    return placed(OP_LINE, path, NULL);
}

ssize_t write(int fd, const void* data, size_t size) {
    const int kills = isLine(fd, data, size);
    if (kills && !after)
        die();
    const ssize_t r = REAL("write", ssize_t(*)(int, const void*, size_t))(fd, data, size);
    if (kills) {
        fsync(fd);
        die();
    }
    return r;
}

/* Folders made and removed, and connections to peers: counted by any operation only. */
static int anyOp(const char* what, const char* path) {
    if (op != OP_ANY || !counting)
        return 0;
    if (path && *pathText && !strstr(path, pathText))
        return 0;
    const long n = atomic_fetch_add(&seen, 1) + 1;
    traced(n, what, path);
    if (n != target)
        return 0;
    snprintf(killing, sizeof killing, "%s %s", what, path ? path : "");
    return 1;
}

int mkdir(const char* path, mode_t mode) {
    const int kills = anyOp("mkdir", path);
    if (kills && !after)
        die();
    const int r = REAL("mkdir", int (*)(const char*, mode_t))(path, mode);
    if (kills)
        die();
    return r;
}
int mkdirat(int dir, const char* path, mode_t mode) {
    const int kills = anyOp("mkdir", path);
    if (kills && !after)
        die();
    const int r = REAL("mkdirat", int (*)(int, const char*, mode_t))(dir, path, mode);
    if (kills)
        die();
    return r;
}
int rmdir(const char* path) {
    const int kills = anyOp("rmdir", path);
    if (kills && !after)
        die();
    const int r = REAL("rmdir", int (*)(const char*))(path);
    if (kills)
        die();
    return r;
}
int connect(int fd, const struct sockaddr* address, socklen_t size) {
    /* Only connections to peers: not the local sockets of the window system or D-Bus. */
    const int peer = address && address->sa_family != AF_UNIX;
    const int kills = peer && anyOp("connect", NULL);
    if (kills && !after)
        die();
    const int r =
        REAL("connect", int (*)(int, const struct sockaddr*, socklen_t))(fd, address, size);
    if (kills)
        die();
    return r;
}
