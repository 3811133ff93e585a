/* A test helper: a FUSE view of a source folder that holds each file by its inode, as the
 * passthrough file systems built on libfuse's low-level API do. A lookup opens an O_PATH
 * descriptor of the file, kept until the kernel forgets the inode, and the kernel caches
 * names and attributes for the timeout. So a file renamed away on the real disk still
 * shows at its old name here, with its old attributes, and opening that name opens the
 * moved file: the hostile view a Delete must see through.
 *
 *   fuse_inode_view [-o timeout=SECONDS] [--ctime-from-mtime] [--no-link] [-f] [-d]
 *                   [--delay-ms N [--delay-name TEXT] [--delay-log FILE]] [--call-log FILE]
 *                   [-o OPT] --source DIR MOUNTPOINT
 *
 * timeout: the entry and attribute timeouts (default 86400, so the kernel keeps them).
 * --ctime-from-mtime: st_ctime is reported as st_mtime. --no-link: hard links are refused
 * (EPERM), as by file systems that have none, so no rename can refuse to replace.
 * --delay-ms: opens and reads of files whose name (at lookup) contains TEXT, or of every
 * file, are answered N ms late, each by a thread of its own, so that the other calls are
 * answered meanwhile, as by a share that answers many calls at once; FILE gets a line
 * "+ ID" when such a call comes and "- ID" once it is answered (ID: its CLOCK_MONOTONIC
 * time of arrival in ms, then a count). --call-log: FILE gets a line "open INO" for each
 * open of a file and "read INO OFFSET" for each read (INO: the source file's inode), so
 * that a test can count what a search opens and reads. Runs single-threaded but for those answers;
 * without -f it returns once mounted. Ends when unmounted (fusermount3 -u, umount), after
 * the late answers. */
#define _GNU_SOURCE
#define FUSE_USE_VERSION 34

#include <fuse_lowlevel.h>

#include <dirent.h>
#include <pthread.h>
#include <time.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

struct view_inode {
    int fd; /* O_PATH, of the file the name led to at lookup */
    dev_t dev;
    ino_t ino;
    uint64_t nlookup;
    int delayed; /* its name at lookup matched --delay-name */
    struct view_inode *prev, *next;
};

struct view {
    struct view_inode root; /* never forgotten; heads the list of the others */
    double timeout;
    int ctime_from_mtime;
    int no_link;
    int delay_ms;
    const char* delay_name; /* NULL: every file */
    int delay_log;          /* -1: none */
    int call_log;           /* -1: none */
};

static struct view g_view;

static struct view_inode* inode_of(fuse_ino_t ino) {
    return ino == FUSE_ROOT_ID ? &g_view.root : (struct view_inode*)(uintptr_t)ino;
}

static int fd_of(fuse_ino_t ino) { return inode_of(ino)->fd; }

/* The descriptor's path in /proc reopens what it holds, wherever that now is. */
static void proc_path(char* buf, size_t size, int fd) { snprintf(buf, size, "/proc/self/fd/%d", fd); }

static int stat_inode(int fd, struct stat* st) {
    if (fstatat(fd, "", st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (g_view.ctime_from_mtime) st->st_ctim = st->st_mtim;
    return 0;
}

static struct view_inode* find_inode(dev_t dev, ino_t ino) {
    for (struct view_inode* p = g_view.root.next; p != &g_view.root; p = p->next) {
        if (p->dev == dev && p->ino == ino) return p;
    }
    return NULL;
}

/* Keyed by the source's (st_dev, st_ino): two names of one file are one inode here. */
static int do_lookup(fuse_ino_t parent, const char* name, struct fuse_entry_param* e) {
    memset(e, 0, sizeof *e);
    e->attr_timeout = e->entry_timeout = g_view.timeout;
    const int fd = openat(fd_of(parent), name, O_PATH | O_NOFOLLOW);
    if (fd < 0) return errno;
    const int err = stat_inode(fd, &e->attr);
    if (err) {
        close(fd);
        return err;
    }
    struct view_inode* in = find_inode(e->attr.st_dev, e->attr.st_ino);
    if (in) {
        close(fd);
    } else {
        in = calloc(1, sizeof *in);
        if (!in) {
            close(fd);
            return ENOMEM;
        }
        in->fd = fd;
        in->delayed = g_view.delay_ms > 0 && (!g_view.delay_name || strstr(name, g_view.delay_name));
        in->dev = e->attr.st_dev;
        in->ino = e->attr.st_ino;
        in->next = &g_view.root;
        in->prev = g_view.root.prev;
        in->prev->next = in;
        g_view.root.prev = in;
    }
    in->nlookup++;
    e->ino = (uintptr_t)in;
    return 0;
}

static void reply_entry(fuse_req_t req, fuse_ino_t parent, const char* name) {
    struct fuse_entry_param e;
    const int err = do_lookup(parent, name, &e);
    if (err) {
        fuse_reply_err(req, err);
    } else {
        fuse_reply_entry(req, &e);
    }
}

static void reply_attr(fuse_req_t req, fuse_ino_t ino) {
    struct stat st;
    const int err = stat_inode(fd_of(ino), &st);
    if (err) {
        fuse_reply_err(req, err);
    } else {
        fuse_reply_attr(req, &st, g_view.timeout);
    }
}

static void reply_status(fuse_req_t req, int rc) { fuse_reply_err(req, rc == 0 ? 0 : errno); }

static void forget_one(fuse_ino_t ino, uint64_t nlookup) {
    struct view_inode* in = inode_of(ino);
    if (in == &g_view.root) return;
    in->nlookup -= nlookup < in->nlookup ? nlookup : in->nlookup;
    if (in->nlookup) return;
    in->prev->next = in->next;
    in->next->prev = in->prev;
    close(in->fd);
    free(in);
}

/* ---- Late answers (--delay-ms) ---- */

struct late_answer {
    fuse_req_t req;
    struct fuse_file_info fi; /* an open's */
    char* buf;                /* a read's data, or NULL for an open */
    size_t size;
    int err;
    char id[48];
};

static pthread_mutex_t g_late_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_late_done = PTHREAD_COND_INITIALIZER;
static int g_late_pending = 0;
static unsigned g_late_count = 0;

static void log_late(char sign, const char* id) {
    if (g_view.delay_log < 0) return;
    char line[64];
    const int n = snprintf(line, sizeof line, "%c %s\n", sign, id);
    /* One write of an O_APPEND file: a line never mixes with another thread's. */
    if (write(g_view.delay_log, line, (size_t)n) != n) return;
}

static void answer(struct late_answer* a) {
    if (a->err) {
        fuse_reply_err(a->req, a->err);
    } else if (!a->buf) {
        if (fuse_reply_open(a->req, &a->fi) != 0) close((int)a->fi.fh);
    } else {
        fuse_reply_buf(a->req, a->buf, a->size);
    }
}

static void* answer_late(void* p) {
    struct late_answer* a = p;
    const struct timespec delay = {g_view.delay_ms / 1000, (long)(g_view.delay_ms % 1000) * 1000000L};
    nanosleep(&delay, NULL);
    answer(a);
    log_late('-', a->id);
    free(a->buf);
    free(a);
    pthread_mutex_lock(&g_late_lock);
    if (--g_late_pending == 0) pthread_cond_broadcast(&g_late_done);
    pthread_mutex_unlock(&g_late_lock);
    return NULL;
}

/* Answers now, or late on a thread of its own when ino is delayed; takes a (and its buf). */
static void answer_maybe_late(fuse_ino_t ino, struct late_answer* a) {
    if (inode_of(ino)->delayed) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        pthread_mutex_lock(&g_late_lock);
        snprintf(a->id, sizeof a->id, "%lld.%u", (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000,
                 ++g_late_count);
        ++g_late_pending;
        pthread_mutex_unlock(&g_late_lock);
        log_late('+', a->id);
        pthread_t thread;
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        const int rc = pthread_create(&thread, &attr, answer_late, a);
        pthread_attr_destroy(&attr);
        if (rc == 0) return;
        pthread_mutex_lock(&g_late_lock);
        --g_late_pending;
        pthread_mutex_unlock(&g_late_lock);
        log_late('-', a->id);
    }
    answer(a);
    free(a->buf);
    free(a);
}

static void wait_for_late_answers(void) {
    pthread_mutex_lock(&g_late_lock);
    while (g_late_pending) pthread_cond_wait(&g_late_done, &g_late_lock);
    pthread_mutex_unlock(&g_late_lock);
}

static void v_lookup(fuse_req_t req, fuse_ino_t parent, const char* name) { reply_entry(req, parent, name); }

static void v_forget(fuse_req_t req, fuse_ino_t ino, uint64_t nlookup) {
    forget_one(ino, nlookup);
    fuse_reply_none(req);
}

static void v_forget_multi(fuse_req_t req, size_t count, struct fuse_forget_data* forgets) {
    for (size_t i = 0; i < count; i++) forget_one(forgets[i].ino, forgets[i].nlookup);
    fuse_reply_none(req);
}

static void v_getattr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
    (void)fi;
    reply_attr(req, ino);
}

static void v_setattr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int to_set, struct fuse_file_info* fi) {
    char path[64];
    proc_path(path, sizeof path, fd_of(ino));
    int rc = 0;
    if (to_set & FUSE_SET_ATTR_MODE) rc = chmod(path, attr->st_mode);
    if (!rc && (to_set & (FUSE_SET_ATTR_UID | FUSE_SET_ATTR_GID))) {
        const uid_t uid = (to_set & FUSE_SET_ATTR_UID) ? attr->st_uid : (uid_t)-1;
        const gid_t gid = (to_set & FUSE_SET_ATTR_GID) ? attr->st_gid : (gid_t)-1;
        rc = fchownat(fd_of(ino), "", uid, gid, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
    }
    if (!rc && (to_set & FUSE_SET_ATTR_SIZE))
        rc = fi ? ftruncate((int)fi->fh, attr->st_size) : truncate(path, attr->st_size);
    if (!rc && (to_set & (FUSE_SET_ATTR_ATIME | FUSE_SET_ATTR_MTIME))) {
        struct timespec tv[2] = {{.tv_nsec = UTIME_OMIT}, {.tv_nsec = UTIME_OMIT}};
        if (to_set & FUSE_SET_ATTR_ATIME_NOW) {
            tv[0].tv_nsec = UTIME_NOW;
        } else if (to_set & FUSE_SET_ATTR_ATIME) {
            tv[0] = attr->st_atim;
        }
        if (to_set & FUSE_SET_ATTR_MTIME_NOW) {
            tv[1].tv_nsec = UTIME_NOW;
        } else if (to_set & FUSE_SET_ATTR_MTIME) {
            tv[1] = attr->st_mtim;
        }
        rc = fi ? futimens((int)fi->fh, tv) : utimensat(AT_FDCWD, path, tv, 0);
    }
    if (rc) {
        fuse_reply_err(req, errno);
    } else {
        reply_attr(req, ino);
    }
}

static void v_readlink(fuse_req_t req, fuse_ino_t ino) {
    char buf[PATH_MAX + 1];
    const ssize_t n = readlinkat(fd_of(ino), "", buf, sizeof buf);
    if (n < 0 || n == (ssize_t)sizeof buf) {
        fuse_reply_err(req, n < 0 ? errno : ENAMETOOLONG);
        return;
    }
    buf[n] = '\0';
    fuse_reply_readlink(req, buf);
}

static void v_mkdir(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode) {
    if (mkdirat(fd_of(parent), name, mode) != 0) {
        fuse_reply_err(req, errno);
        return;
    }
    reply_entry(req, parent, name);
}

static void v_unlink(fuse_req_t req, fuse_ino_t parent, const char* name) {
    reply_status(req, unlinkat(fd_of(parent), name, 0));
}

static void v_rmdir(fuse_req_t req, fuse_ino_t parent, const char* name) {
    reply_status(req, unlinkat(fd_of(parent), name, AT_REMOVEDIR));
}

/* RENAME_NOREPLACE and RENAME_EXCHANGE are refused, as many FUSE file systems refuse them:
 * a caller must not count on renameat2 there. */
static void v_rename(fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t newparent, const char* newname,
                     unsigned int flags) {
    if (flags) {
        fuse_reply_err(req, EINVAL);
        return;
    }
    reply_status(req, renameat(fd_of(parent), name, fd_of(newparent), newname));
}

/* Through /proc: linkat with AT_EMPTY_PATH would need CAP_DAC_READ_SEARCH. */
static void v_link(fuse_req_t req, fuse_ino_t ino, fuse_ino_t newparent, const char* newname) {
    if (g_view.no_link) {
        fuse_reply_err(req, EPERM);
        return;
    }
    char path[64];
    proc_path(path, sizeof path, fd_of(ino));
    if (linkat(AT_FDCWD, path, fd_of(newparent), newname, AT_SYMLINK_FOLLOW) != 0) {
        fuse_reply_err(req, errno);
        return;
    }
    reply_entry(req, newparent, newname);
}

static void log_call(const char* what, fuse_ino_t ino, long long off) {
    if (g_view.call_log < 0) return;
    char line[96];
    const int n = off < 0 ? snprintf(line, sizeof line, "%s %llu\n", what, (unsigned long long)inode_of(ino)->ino)
                          : snprintf(line, sizeof line, "%s %llu %lld\n", what,
                                     (unsigned long long)inode_of(ino)->ino, off);
    if (write(g_view.call_log, line, (size_t)n) != n) return;
}

static void v_open(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
    log_call("open", ino, -1);
    char path[64];
    proc_path(path, sizeof path, fd_of(ino));
    struct late_answer* a = calloc(1, sizeof *a);
    if (!a) {
        fuse_reply_err(req, ENOMEM);
        return;
    }
    const int fd = open(path, fi->flags & ~O_NOFOLLOW);
    a->req = req;
    a->err = fd < 0 ? errno : 0;
    a->fi = *fi;
    a->fi.fh = (uint64_t)fd;
    answer_maybe_late(ino, a);
}

static void v_create(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, struct fuse_file_info* fi) {
    const int fd = openat(fd_of(parent), name, (fi->flags | O_CREAT) & ~O_NOFOLLOW, mode);
    if (fd < 0) {
        fuse_reply_err(req, errno);
        return;
    }
    struct fuse_entry_param e;
    const int err = do_lookup(parent, name, &e);
    if (err) {
        close(fd);
        fuse_reply_err(req, err);
        return;
    }
    fi->fh = (uint64_t)fd;
    if (fuse_reply_create(req, &e, fi) != 0) close(fd);
}

static void v_read(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, struct fuse_file_info* fi) {
    log_call("read", ino, (long long)off);
    struct late_answer* a = calloc(1, sizeof *a);
    char* buf = malloc(size ? size : 1);
    if (!a || !buf) {
        free(a);
        free(buf);
        fuse_reply_err(req, ENOMEM);
        return;
    }
    const ssize_t n = pread((int)fi->fh, buf, size, off);
    a->req = req;
    a->err = n < 0 ? errno : 0;
    a->buf = buf;
    a->size = n < 0 ? 0 : (size_t)n;
    answer_maybe_late(ino, a);
}

static void v_write(fuse_req_t req, fuse_ino_t ino, const char* buf, size_t size, off_t off,
                    struct fuse_file_info* fi) {
    (void)ino;
    const ssize_t n = pwrite((int)fi->fh, buf, size, off);
    if (n < 0) {
        fuse_reply_err(req, errno);
    } else {
        fuse_reply_write(req, (size_t)n);
    }
}

/* Errors of writes the source kept back show at close: a close of a duplicate brings them. */
static void v_flush(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
    (void)ino;
    reply_status(req, close(dup((int)fi->fh)));
}

static void v_release(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
    (void)ino;
    close((int)fi->fh);
    fuse_reply_err(req, 0);
}

static void v_fsync(fuse_req_t req, fuse_ino_t ino, int datasync, struct fuse_file_info* fi) {
    (void)ino;
    reply_status(req, datasync ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}

struct view_dir {
    DIR* dp;
    struct dirent* entry; /* read but not yet given: it did not fit the last reply */
    off_t offset;
};

static void v_opendir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
    struct view_dir* d = calloc(1, sizeof *d);
    if (!d) {
        fuse_reply_err(req, ENOMEM);
        return;
    }
    const int fd = openat(fd_of(ino), ".", O_RDONLY | O_DIRECTORY);
    d->dp = fd >= 0 ? fdopendir(fd) : NULL;
    if (!d->dp) {
        const int err = errno;
        if (fd >= 0) close(fd);
        free(d);
        fuse_reply_err(req, err);
        return;
    }
    fi->fh = (uintptr_t)d;
    if (fuse_reply_open(req, fi) != 0) {
        closedir(d->dp);
        free(d);
    }
}

static void v_readdir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, struct fuse_file_info* fi) {
    (void)ino;
    struct view_dir* d = (struct view_dir*)(uintptr_t)fi->fh;
    char* buf = malloc(size ? size : 1);
    if (!buf) {
        fuse_reply_err(req, ENOMEM);
        return;
    }
    if (off != d->offset) {
        seekdir(d->dp, off);
        d->entry = NULL;
        d->offset = off;
    }
    size_t used = 0;
    int err = 0;
    for (;;) {
        if (!d->entry) {
            errno = 0;
            d->entry = readdir(d->dp);
            if (!d->entry) {
                err = errno;
                break;
            }
        }
        const struct stat st = {.st_ino = d->entry->d_ino, .st_mode = (mode_t)d->entry->d_type << 12};
        const size_t n = fuse_add_direntry(req, buf + used, size - used, d->entry->d_name, &st, d->entry->d_off);
        if (n > size - used) break;
        used += n;
        d->offset = d->entry->d_off;
        d->entry = NULL;
    }
    /* An error after some entries: give those, the next call meets it again. */
    if (err && !used) {
        fuse_reply_err(req, err);
    } else {
        fuse_reply_buf(req, buf, used);
    }
    free(buf);
}

static void v_releasedir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
    (void)ino;
    struct view_dir* d = (struct view_dir*)(uintptr_t)fi->fh;
    closedir(d->dp);
    free(d);
    fuse_reply_err(req, 0);
}

static void v_statfs(fuse_req_t req, fuse_ino_t ino) {
    struct statvfs sv;
    if (fstatvfs(fd_of(ino), &sv) != 0) {
        fuse_reply_err(req, errno);
    } else {
        fuse_reply_statfs(req, &sv);
    }
}

static const struct fuse_lowlevel_ops g_ops = {
    .lookup = v_lookup,
    .forget = v_forget,
    .forget_multi = v_forget_multi,
    .getattr = v_getattr,
    .setattr = v_setattr,
    .readlink = v_readlink,
    .mkdir = v_mkdir,
    .unlink = v_unlink,
    .rmdir = v_rmdir,
    .rename = v_rename,
    .link = v_link,
    .open = v_open,
    .create = v_create,
    .read = v_read,
    .write = v_write,
    .flush = v_flush,
    .release = v_release,
    .fsync = v_fsync,
    .opendir = v_opendir,
    .readdir = v_readdir,
    .releasedir = v_releasedir,
    .statfs = v_statfs,
};

struct view_options {
    char* source;
    double timeout;
    int ctime_from_mtime;
    int no_link;
    int delay_ms;
    char* delay_name;
    char* delay_log;
    char* call_log;
};

static const struct fuse_opt g_view_opts[] = {
    {"timeout=%lf", offsetof(struct view_options, timeout), 0},
    {"--ctime-from-mtime", offsetof(struct view_options, ctime_from_mtime), 1},
    {"--no-link", offsetof(struct view_options, no_link), 1},
    {"--source %s", offsetof(struct view_options, source), 0},
    {"--delay-ms %d", offsetof(struct view_options, delay_ms), 0},
    {"--delay-name %s", offsetof(struct view_options, delay_name), 0},
    {"--delay-log %s", offsetof(struct view_options, delay_log), 0},
    {"--call-log %s", offsetof(struct view_options, call_log), 0},
    FUSE_OPT_END,
};

static void usage(const char* program) {
    printf("usage: %s [-o timeout=SECONDS] [--ctime-from-mtime] [--no-link] [--delay-ms N [--delay-name TEXT]\n"
           "       [--delay-log FILE]] [options] --source DIR MOUNTPOINT\n",
           program);
    fuse_cmdline_help();
    fuse_lowlevel_help();
}

int main(int argc, char* argv[]) {
    struct fuse_args args = FUSE_ARGS_INIT(argc, argv);
    struct view_options vo = {.timeout = 86400.0};
    struct fuse_cmdline_opts opts = {0};
    struct fuse_session* se = NULL;
    int status = 1;
    g_view.root.fd = -1;
    g_view.delay_log = -1;
    g_view.call_log = -1;

    /* Ours first: the remaining arguments are libfuse's, and --source's DIR would be taken
     * for the mount point. */
    if (fuse_opt_parse(&args, &vo, g_view_opts, NULL) != 0 || fuse_parse_cmdline(&args, &opts) != 0) goto out;
    if (opts.show_help || opts.show_version) {
        usage(argv[0]);
        status = 0;
        goto out;
    }
    if (!vo.source || !opts.mountpoint) {
        usage(argv[0]);
        goto out;
    }
    g_view.timeout = vo.timeout;
    g_view.ctime_from_mtime = vo.ctime_from_mtime;
    g_view.no_link = vo.no_link;
    g_view.delay_ms = vo.delay_ms;
    g_view.delay_name = vo.delay_name;
    if (vo.delay_log) {
        g_view.delay_log = open(vo.delay_log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (g_view.delay_log < 0) {
            fprintf(stderr, "%s: cannot open %s: %s\n", argv[0], vo.delay_log, strerror(errno));
            goto out;
        }
    }
    if (vo.call_log) {
        g_view.call_log = open(vo.call_log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (g_view.call_log < 0) {
            fprintf(stderr, "%s: cannot open %s: %s\n", argv[0], vo.call_log, strerror(errno));
            goto out;
        }
    }
    g_view.root.prev = g_view.root.next = &g_view.root;
    /* Opened before the daemon moves to /, so a relative DIR works. */
    g_view.root.fd = open(vo.source, O_PATH | O_DIRECTORY);
    if (g_view.root.fd < 0) {
        fprintf(stderr, "%s: cannot open %s: %s\n", argv[0], vo.source, strerror(errno));
        goto out;
    }

    se = fuse_session_new(&args, &g_ops, sizeof g_ops, NULL);
    if (!se) goto out;
    if (fuse_set_signal_handlers(se) != 0) goto out;
    if (fuse_session_mount(se, opts.mountpoint) == 0) {
        /* The parent returns once the child is ready: the view is mounted by then. */
        fuse_daemonize(opts.foreground);
        status = fuse_session_loop(se) == 0 ? 0 : 1;
        /* A late answer goes to the session: it must still be there. */
        wait_for_late_answers();
        fuse_session_unmount(se);
    }
    fuse_remove_signal_handlers(se);

out:
    if (se) fuse_session_destroy(se);
    while (g_view.root.next && g_view.root.next != &g_view.root) {
        struct view_inode* in = g_view.root.next;
        forget_one((uintptr_t)in, in->nlookup ? in->nlookup : 1);
    }
    if (g_view.root.fd >= 0) close(g_view.root.fd);
    if (g_view.delay_log >= 0) close(g_view.delay_log);
    if (g_view.call_log >= 0) close(g_view.call_log);
    free(vo.source);
    free(vo.delay_name);
    free(vo.delay_log);
    free(vo.call_log);
    free(opts.mountpoint);
    fuse_opt_free_args(&args);
    return status;
}
