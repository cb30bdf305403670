/* Runs a command under a system-call allow list, as systemd runs a unit's processes under its
 * SystemCallFilter= (an allow list) with SystemCallErrorNumber=EPERM and NoNewPrivileges=yes:
 * every call not on the list fails with EPERM, in the command and in everything it starts.
 *   vorn_syscall_filter LIST_FILE COMMAND [ARG...]
 * LIST_FILE names one system call a line. Names this architecture does not know are passed
 * over, as systemd passes them over. */
#include <errno.h>
#include <seccomp.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: vorn_syscall_filter LIST_FILE COMMAND [ARG...]\n");
        return 2;
    }
    FILE* list = fopen(argv[1], "r");
    if (!list) {
        fprintf(stderr, "vorn_syscall_filter: %s: %s\n", argv[1], strerror(errno));
        return 2;
    }
    /* The default action is the unit's error number; libseccomp sets no_new_privs itself. */
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter) {
        fprintf(stderr, "vorn_syscall_filter: seccomp_init failed\n");
        return 2;
    }
    char name[128];
    int allowed = 0;
    while (fgets(name, sizeof name, list)) {
        name[strcspn(name, "\r\n")] = '\0';
        if (name[0] == '\0')
            continue;
        const int number = seccomp_syscall_resolve_name(name);
        if (number == __NR_SCMP_ERROR)
            continue;
        const int rc = seccomp_rule_add(filter, SCMP_ACT_ALLOW, number, 0);
        if (rc != 0) {
            fprintf(stderr, "vorn_syscall_filter: %s: %s\n", name, strerror(-rc));
            return 2;
        }
        ++allowed;
    }
    fclose(list);
    if (allowed == 0) {
        fprintf(stderr, "vorn_syscall_filter: %s allows no system call\n", argv[1]);
        return 2;
    }
    const int rc = seccomp_load(filter);
    if (rc != 0) {
        fprintf(stderr, "vorn_syscall_filter: seccomp_load: %s\n", strerror(-rc));
        return 2;
    }
    seccomp_release(filter);
    execvp(argv[2], argv + 2);
    fprintf(stderr, "vorn_syscall_filter: %s: %s\n", argv[2], strerror(errno));
    return 127;
}
