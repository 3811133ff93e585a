/* floor: the least work a duplicate finder has to do, for bench/floor_bench.sh to time
 * twinfind-cli and jdupes against. It walks with getdents64 on folder descriptors, statx's
 * each file relative to its folder, groups by size, hashes the first 4 KiB and then, where
 * those agree, whole files (XXH3), and prints the groups as jdupes does. Equal hashes
 * count as equal content: there is no byte comparison, so this is a yardstick, not a tool.
 *
 *   floor [-z] [--uring | --threads N] PATH...
 *
 * As jdupes by default: symbolic links are neither followed nor listed, empty files are
 * left out unless -z, and a file with several names counts once (its first name found).
 * Hidden files are searched. --uring submits the statx calls and the first-block reads
 * (open, read, close) to io_uring, 64 at a time; --threads N reads first blocks on N
 * threads.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <liburing.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <xxhash.h>

#define BLOCK 4096
#define QD 64
#define MASK (STATX_TYPE | STATX_SIZE | STATX_INO)

enum { NEW, STATTED, SKIP };

struct folder {
  char *path;
  int fd; /* -1 once closed: its files are then reached by path */
};

struct file {
  const char *name;
  uint32_t folder;
  uint8_t state;
  uint64_t size, dev, ino, h1, h;
};

struct linux_dirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

static struct folder *folders;
static size_t nfolders, cap_folders;
static struct file *files;
static size_t nfiles, cap_files;
static size_t nopen, open_bound;

static void *grow(void *p, size_t *cap, size_t elem) {
  *cap = *cap ? *cap * 2 : 1024;
  p = realloc(p, *cap * elem);
  if (!p) {
    perror("floor");
    exit(2);
  }
  return p;
}

/* Names live in blocks that never move, so a pointer to one stays good for io_uring. */
static const char *keep_name(const char *s) {
  static char *block;
  static size_t left;
  size_t len = strlen(s) + 1;
  if (len > left) {
    left = len > (1 << 20) ? len : (1 << 20);
    if (!(block = malloc(left))) {
      perror("floor");
      exit(2);
    }
  }
  char *p = memcpy(block, s, len);
  block += len;
  left -= len;
  return p;
}

static void add_folder(char *path, int fd) {
  if (nfolders == cap_folders) folders = grow(folders, &cap_folders, sizeof *folders);
  folders[nfolders++] = (struct folder){path, fd};
}

static char *join(const char *dir, const char *name) {
  size_t n = strlen(dir);
  char *p = malloc(n + strlen(name) + 2);
  sprintf(p, "%s%s%s", dir, n && dir[n - 1] == '/' ? "" : "/", name);
  return p;
}

/* The folder descriptor and name to reach f by, or AT_FDCWD and its path in buf. */
static int where(const struct file *f, char *buf, const char **name) {
  const struct folder *d = &folders[f->folder];
  if (d->fd >= 0) {
    *name = f->name;
    return d->fd;
  }
  snprintf(buf, PATH_MAX, "%s/%s", d->path, f->name);
  *name = buf;
  return AT_FDCWD;
}

static void set_stat(struct file *f, const struct statx *st) {
  f->state = S_ISREG(st->stx_mode) ? STATTED : SKIP;
  f->size = st->stx_size;
  f->dev = makedev(st->stx_dev_major, st->stx_dev_minor);
  f->ino = st->stx_ino;
}

/* Breadth first: folders found are appended and walked in turn. */
static void walk(void) {
  static char buf[1 << 16];
  for (size_t i = 0; i < nfolders; i++) {
    int fd = folders[i].fd;
    if (fd < 0 && (fd = open(folders[i].path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0) {
      fprintf(stderr, "floor: %s: %s\n", folders[i].path, strerror(errno));
      continue;
    }
    size_t before = nfiles;
    long n;
    while ((n = syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0) {
      for (long off = 0; off < n;) {
        struct linux_dirent64 *e = (struct linux_dirent64 *)(buf + off);
        off += e->d_reclen;
        const char *name = e->d_name;
        if (name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]))) continue;
        unsigned type = e->d_type;
        struct statx st;
        int known = 0;
        if (type == DT_UNKNOWN) {
          if (statx(fd, name, AT_SYMLINK_NOFOLLOW, MASK, &st)) continue;
          type = IFTODT(st.stx_mode);
          known = 1;
        }
        if (type == DT_DIR) {
          int sub = -1;
          if (nopen < open_bound &&
              (sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) >= 0)
            nopen++;
          add_folder(join(folders[i].path, name), sub);
        } else if (type == DT_REG) {
          if (nfiles == cap_files) files = grow(files, &cap_files, sizeof *files);
          struct file *f = &files[nfiles++];
          *f = (struct file){.name = keep_name(name), .folder = i, .state = NEW};
          if (known) set_stat(f, &st);
        }
      }
    }
    if (n < 0) fprintf(stderr, "floor: %s: %s\n", folders[i].path, strerror(errno));
    /* A descriptor is kept only for a folder whose files are still to be opened. */
    if (nfiles == before || (folders[i].fd < 0 && nopen >= open_bound)) {
      close(fd);
      if (folders[i].fd >= 0) nopen--;
      folders[i].fd = -1;
    } else if (folders[i].fd < 0) {
      folders[i].fd = fd;
      nopen++;
    }
  }
}

static void stat_plain(void) {
  char path[PATH_MAX];
  for (size_t i = 0; i < nfiles; i++) {
    if (files[i].state != NEW) continue;
    const char *name;
    int dfd = where(&files[i], path, &name);
    struct statx st;
    if (statx(dfd, name, AT_SYMLINK_NOFOLLOW, MASK, &st))
      files[i].state = SKIP;
    else
      set_stat(&files[i], &st);
  }
}

static void submit_and_reap(struct io_uring *ring, unsigned n, void (*done)(uint64_t, int)) {
  io_uring_submit(ring);
  while (n) {
    struct io_uring_cqe *cqe;
    int r = io_uring_wait_cqe(ring, &cqe);
    if (r == -EINTR) continue;
    if (r < 0) {
      fprintf(stderr, "floor: io_uring: %s\n", strerror(-r));
      exit(2);
    }
    done(cqe->user_data, cqe->res);
    io_uring_cqe_seen(ring, cqe);
    n--;
  }
}

static struct statx stats[QD];
static size_t slot_file[QD];
static char slot_path[QD][PATH_MAX];

static void stat_done(uint64_t slot, int res) {
  struct file *f = &files[slot_file[slot]];
  if (res < 0)
    f->state = SKIP;
  else
    set_stat(f, &stats[slot]);
}

static void stat_uring(struct io_uring *ring) {
  for (size_t i = 0; i < nfiles;) {
    unsigned n = 0;
    for (; i < nfiles && n < QD; i++) {
      if (files[i].state != NEW) continue;
      const char *name;
      int dfd = where(&files[i], slot_path[n], &name);
      struct io_uring_sqe *sqe = io_uring_get_sqe(ring);
      io_uring_prep_statx(sqe, dfd, name, AT_SYMLINK_NOFOLLOW, MASK, &stats[n]);
      io_uring_sqe_set_data64(sqe, n);
      slot_file[n++] = i;
    }
    submit_and_reap(ring, n, stat_done);
  }
}

/* First blocks: the files to read, and where the threads have got to. */
static size_t *todo;
static size_t ntodo, next_todo;

static size_t first_len(const struct file *f) { return f->size < BLOCK ? f->size : BLOCK; }

static void read_first(struct file *f, char *buf) {
  char path[PATH_MAX];
  const char *name;
  int dfd = where(f, path, &name);
  int fd = openat(dfd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  ssize_t got = fd < 0 ? -1 : pread(fd, buf, first_len(f), 0);
  if (fd >= 0) close(fd);
  if (got != (ssize_t)first_len(f))
    f->state = SKIP;
  else
    f->h1 = XXH3_64bits(buf, got);
}

static void *reader(void *unused) {
  (void)unused;
  char buf[BLOCK];
  size_t k;
  while ((k = __atomic_fetch_add(&next_todo, 1, __ATOMIC_RELAXED)) < ntodo)
    read_first(&files[todo[k]], buf);
  return NULL;
}

static void first_threads(int threads) {
  pthread_t t[threads];
  for (int i = 0; i < threads; i++) pthread_create(&t[i], NULL, reader, NULL);
  for (int i = 0; i < threads; i++) pthread_join(t[i], NULL);
}

static char slot_buf[QD][BLOCK];

/* user_data: slot * 3 + step, the steps being open, read and close. */
static void first_done(uint64_t data, int res) {
  struct file *f = &files[slot_file[data / 3]];
  if (data % 3 == 1) {
    if (res != (int)first_len(f))
      f->state = SKIP;
    else
      f->h1 = XXH3_64bits(slot_buf[data / 3], res);
  }
}

/* Each file is opened into a fixed slot, read and closed by one linked chain, so a batch
 * of QD files costs one submission. */
static void first_uring(struct io_uring *ring) {
  for (size_t k = 0; k < ntodo;) {
    unsigned n = 0;
    for (; k < ntodo && n < QD; k++, n++) {
      struct file *f = &files[todo[k]];
      const char *name;
      int dfd = where(f, slot_path[n], &name);
      slot_file[n] = todo[k];
      struct io_uring_sqe *sqe = io_uring_get_sqe(ring);
      io_uring_prep_openat_direct(sqe, dfd, name, O_RDONLY | O_NOFOLLOW, 0, n);
      sqe->flags |= IOSQE_IO_LINK;
      io_uring_sqe_set_data64(sqe, n * 3);
      sqe = io_uring_get_sqe(ring);
      io_uring_prep_read(sqe, n, slot_buf[n], first_len(f), 0);
      sqe->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK; /* the close runs after a short read too */
      io_uring_sqe_set_data64(sqe, n * 3 + 1);
      sqe = io_uring_get_sqe(ring);
      io_uring_prep_close_direct(sqe, n);
      io_uring_sqe_set_data64(sqe, n * 3 + 2);
    }
    submit_and_reap(ring, n * 3, first_done);
  }
}

static void hash_whole(struct file *f) {
  static char buf[1 << 18];
  static XXH3_state_t *state;
  if (!state) state = XXH3_createState();
  char path[PATH_MAX];
  const char *name;
  int dfd = where(f, path, &name);
  int fd = openat(dfd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    f->state = SKIP;
    return;
  }
  XXH3_64bits_reset(state);
  uint64_t total = 0;
  ssize_t got;
  while ((got = read(fd, buf, sizeof buf)) > 0) {
    XXH3_64bits_update(state, buf, got);
    total += got;
  }
  close(fd);
  if (got < 0 || total != f->size)
    f->state = SKIP;
  else
    f->h = XXH3_64bits_digest(state);
}

#define CMP(a, b) ((a) < (b) ? -1 : (a) > (b))

static int by_size_inode(const void *a, const void *b) {
  const struct file *x = &files[*(const size_t *)a], *y = &files[*(const size_t *)b];
  int c = CMP(x->size, y->size);
  if (!c) c = CMP(x->dev, y->dev);
  if (!c) c = CMP(x->ino, y->ino);
  return c ? c : CMP(*(const size_t *)a, *(const size_t *)b);
}

static int by_h1(const void *a, const void *b) {
  const struct file *x = &files[*(const size_t *)a], *y = &files[*(const size_t *)b];
  int c = CMP(x->h1, y->h1);
  return c ? c : CMP(*(const size_t *)a, *(const size_t *)b);
}

static int by_h(const void *a, const void *b) {
  const struct file *x = &files[*(const size_t *)a], *y = &files[*(const size_t *)b];
  int c = CMP(x->h, y->h);
  return c ? c : CMP(*(const size_t *)a, *(const size_t *)b);
}

static void print_group(const size_t *g, size_t n) {
  for (size_t i = 0; i < n; i++) {
    const struct file *f = &files[g[i]];
    const char *dir = folders[f->folder].path;
    size_t len = strlen(dir);
    printf("%s%s%s\n", dir, len && dir[len - 1] == '/' ? "" : "/", f->name);
  }
  putchar('\n');
}

/* Keeps in run[0..n) only the files not skipped; returns how many. */
static size_t compact(size_t *run, size_t n) {
  size_t m = 0;
  for (size_t i = 0; i < n; i++)
    if (files[run[i]].state != SKIP) run[m++] = run[i];
  return m;
}

/* Groups one size's files whose first blocks were hashed. */
static void group_size(size_t *run, size_t n) {
  n = compact(run, n);
  qsort(run, n, sizeof *run, by_h1);
  for (size_t i = 0, j; i < n; i = j) {
    for (j = i + 1; j < n && files[run[j]].h1 == files[run[i]].h1;) j++;
    if (j - i < 2) continue;
    size_t *sub = run + i, m = j - i;
    for (size_t k = 0; k < m; k++) {
      struct file *f = &files[sub[k]];
      if (f->size <= BLOCK)
        f->h = f->h1; /* the first block was the whole file */
      else
        hash_whole(f);
    }
    m = compact(sub, m);
    qsort(sub, m, sizeof *sub, by_h);
    for (size_t a = 0, b; a < m; a = b) {
      for (b = a + 1; b < m && files[sub[b]].h == files[sub[a]].h;) b++;
      if (b - a >= 2) print_group(sub + a, b - a);
    }
  }
}

int main(int argc, char **argv) {
  int zero = 0, uring = 0, threads = 0;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "-z"))
      zero = 1;
    else if (!strcmp(argv[i], "--uring"))
      uring = 1;
    else if (!strcmp(argv[i], "--threads") && i + 1 < argc && atoi(argv[i + 1]) > 0)
      threads = atoi(argv[++i]);
    else if (argv[i][0] == '-') {
      fprintf(stderr, "usage: floor [-z] [--uring | --threads N] PATH...\n");
      return 2;
    } else {
      int fd = open(argv[i], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) {
        fprintf(stderr, "floor: %s: %s\n", argv[i], strerror(errno));
        return 1;
      }
      nopen++;
      add_folder(argv[i], fd);
    }
  }
  if (!nfolders || (uring && threads)) {
    fprintf(stderr, "usage: floor [-z] [--uring | --threads N] PATH...\n");
    return 2;
  }
  /* Folder descriptors are kept open up to the hard limit, less room for the reads. */
  struct rlimit lim;
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_NOFILE, &lim);
  getrlimit(RLIMIT_NOFILE, &lim);
  open_bound = lim.rlim_cur > 128 ? lim.rlim_cur - 64 : 64;
  if (open_bound > (1u << 20)) open_bound = 1u << 20;
  static char out[1 << 20];
  setvbuf(stdout, out, _IOFBF, sizeof out);

  struct io_uring ring;
  if (uring && io_uring_queue_init(4 * QD, &ring, 0) < 0) uring = 0;
  if (uring && io_uring_register_files_sparse(&ring, QD) < 0) {
    io_uring_queue_exit(&ring);
    uring = 0;
  }

  walk();
  if (uring)
    stat_uring(&ring);
  else
    stat_plain();

  /* By size, then inode, so that a second name of one file sits right after its first. */
  size_t *order = malloc((nfiles + 1) * sizeof *order), n = 0;
  for (size_t i = 0; i < nfiles; i++)
    if (files[i].state == STATTED && (files[i].size || zero)) order[n++] = i;
  qsort(order, n, sizeof *order, by_size_inode);
  size_t m = 0;
  for (size_t i = 0; i < n; i++) {
    const struct file *f = &files[order[i]];
    if (m && f->dev == files[order[m - 1]].dev && f->ino == files[order[m - 1]].ino &&
        f->size == files[order[m - 1]].size)
      continue;
    order[m++] = order[i];
  }
  n = m;

  todo = malloc((n + 1) * sizeof *todo);
  for (size_t i = 0, j; i < n; i = j) {
    for (j = i + 1; j < n && files[order[j]].size == files[order[i]].size;) j++;
    if (j - i < 2) continue;
    if (!files[order[i]].size) {
      print_group(order + i, j - i); /* empty files, with -z: nothing to read */
      continue;
    }
    for (size_t k = i; k < j; k++) todo[ntodo++] = order[k];
  }
  free(order);
  if (uring)
    first_uring(&ring);
  else if (threads > 1)
    first_threads(threads);
  else
    reader(NULL);

  for (size_t i = 0, j; i < ntodo; i = j) {
    for (j = i + 1; j < ntodo && files[todo[j]].size == files[todo[i]].size;) j++;
    group_size(todo + i, j - i);
  }
  return fflush(stdout) ? 1 : 0;
}
