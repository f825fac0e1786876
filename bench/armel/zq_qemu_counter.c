/* zq_qemu_counter: a plugin for qemu-arm (user mode) that counts the
 * instructions an armel program executes between two marks, split by the
 * group of shared objects the code lies in, and the soft-float calls made in
 * that time, split by the group of the caller.
 *
 *   qemu-arm -L ROOT -plugin zq_qemu_counter.so,out=FILE[,hot=N] program ...
 *
 * hot=N also lists the N blocks that executed the most instructions, by
 * address, for finding where a cost lies (with the program's list of where
 * each object is loaded and the objects' symbols).
 *
 * The program under count talks to the plugin through one system call
 * number that no kernel defines (ZQ_MARK_SYSCALL; the kernel, and qemu,
 * answer it with ENOSYS, so outside the plugin the marks cost a call and do
 * nothing):
 *   (GROUP, first, end, group)  code in [first, end) belongs to `group`;
 *   (ENTRY, address)            a helper function starts at `address`;
 *   (START) and (STOP)          count from here, to here.
 * Groups are small numbers the program chooses. Groups 0 and 1 are helpers
 * (0: the soft-float functions, 1: the maths library): instructions
 * executed there are also charged to the group that called in, the last
 * group outside the helpers that ran; a block starting at an ENTRY address
 * is one soft-float call.
 *
 * Instructions are counted per translated block executed (every
 * instruction of the block, conditional ones whose condition failed
 * included, as the processor spends a cycle on those too).
 *
 * Debian ships no header for qemu's plugin interface, so the few functions
 * used are declared here, as qemu 7.2 (interface version 1) exports them.
 */
#include <inttypes.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define ZQ_EXPORT __attribute__((visibility("default")))

/* --- the plugin interface of qemu 7.2 (version 1) ----------------------- */
typedef uint64_t qemu_plugin_id_t;
struct qemu_plugin_tb;
typedef struct qemu_info_t {
    const char* target_name;
    struct {
        int min;
        int cur;
    } version;
    bool system_emulation;
    union {
        struct {
            int smp_vcpus;
            int max_vcpus;
        } system;
    };
} qemu_info_t;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_CB_R_REGS, QEMU_PLUGIN_CB_RW_REGS };
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void* userdata);
typedef void (*qemu_plugin_vcpu_udata_cb_t)(unsigned int vcpu_index, void* userdata);
typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb* tb);
typedef void (*qemu_plugin_vcpu_syscall_cb_t)(qemu_plugin_id_t id, unsigned int vcpu_index, int64_t num, uint64_t a1,
                                              uint64_t a2, uint64_t a3, uint64_t a4, uint64_t a5, uint64_t a6,
                                              uint64_t a7, uint64_t a8);
void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
void qemu_plugin_register_vcpu_tb_exec_cb(struct qemu_plugin_tb* tb, qemu_plugin_vcpu_udata_cb_t cb,
                                          enum qemu_plugin_cb_flags flags, void* userdata);
void qemu_plugin_register_vcpu_syscall_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_syscall_cb_t cb);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void* userdata);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb* tb);
uint64_t qemu_plugin_tb_vaddr(const struct qemu_plugin_tb* tb);
ZQ_EXPORT extern int qemu_plugin_version;
ZQ_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info, int argc, char** argv);
/* ------------------------------------------------------------------------ */

ZQ_EXPORT int qemu_plugin_version = 1;

/* Must match bench/armel/FrameMarker.h. */
#define ZQ_MARK_SYSCALL 0x5A51
enum { MARK_GROUP = 1, MARK_ENTRY = 2, MARK_START = 3, MARK_STOP = 4 };
#define MAX_GROUPS 16
#define MAX_RANGES 256
#define MAX_ENTRIES 128

struct range {
    uint64_t first, end;
    int group;
};
/* What a translated block needs at each execution; resolved against the
 * ranges lazily, since blocks translated before the program named its
 * groups (the C library's, say) run again later. */
struct block {
    uint64_t vaddr;
    uint32_t insns;
    int group;
    int entry; /* index into entries, or -1 */
    unsigned generation;
    uint64_t executed; /* instructions, while counting */
    struct block* next;
};

static struct range ranges[MAX_RANGES];
static int n_ranges;
static uint64_t entries[MAX_ENTRIES];
static int n_entries;
static unsigned generation = 1; /* bumped whenever ranges or entries change */
static bool counting;
#define HELPER_GROUPS 2
static int caller = MAX_GROUPS - 1; /* group of the last block outside the helpers */

static uint64_t insns[MAX_GROUPS];
static uint64_t helper_insns[HELPER_GROUPS][MAX_GROUPS]; /* the helpers' instructions, by caller */
static uint64_t helper_calls[HELPER_GROUPS][MAX_GROUPS]; /* calls into the helpers, by caller */
static uint64_t entry_calls[MAX_ENTRIES];
static uint64_t marks; /* START..STOP pairs seen */
static const char* out_path;
static long hot_blocks;      /* how many of the costliest blocks to list */
static struct block* blocks; /* every block translated, newest first */

static void resolve(struct block* b) {
    b->group = MAX_GROUPS - 1; /* unnamed code */
    for (int i = 0; i < n_ranges; ++i)
        if (b->vaddr >= ranges[i].first && b->vaddr < ranges[i].end) {
            b->group = ranges[i].group;
            break;
        }
    b->entry = -1;
    for (int i = 0; i < n_entries; ++i)
        if (entries[i] == b->vaddr) b->entry = i;
    b->generation = generation;
}

static void on_block(unsigned int vcpu, void* userdata) {
    (void)vcpu;
    if (!counting) return;
    struct block* b = userdata;
    if (b->generation != generation) resolve(b);
    insns[b->group] += b->insns;
    b->executed += b->insns;
    if (b->group < HELPER_GROUPS) {
        helper_insns[b->group][caller] += b->insns;
        if (b->entry >= 0) {
            ++helper_calls[b->group][caller];
            ++entry_calls[b->entry];
        }
    } else {
        caller = b->group;
    }
}

static void on_translate(qemu_plugin_id_t id, struct qemu_plugin_tb* tb) {
    (void)id;
    /* Blocks live as long as qemu may run them; a flushed and retranslated
     * block gets a new record, the old one is not reclaimed (a bench run
     * translates a few hundred thousand blocks at most). */
    struct block* b = calloc(1, sizeof *b);
    if (!b) abort();
    b->vaddr = qemu_plugin_tb_vaddr(tb);
    b->insns = (uint32_t)qemu_plugin_tb_n_insns(tb);
    b->next = blocks;
    blocks = b;
    qemu_plugin_register_vcpu_tb_exec_cb(tb, on_block, QEMU_PLUGIN_CB_NO_REGS, b);
}

static void on_syscall(qemu_plugin_id_t id, unsigned int vcpu, int64_t num, uint64_t a1, uint64_t a2, uint64_t a3,
                       uint64_t a4, uint64_t a5, uint64_t a6, uint64_t a7, uint64_t a8) {
    (void)id, (void)vcpu, (void)a5, (void)a6, (void)a7, (void)a8;
    if (num != ZQ_MARK_SYSCALL) return;
    switch (a1) {
        case MARK_GROUP:
            if (n_ranges < MAX_RANGES && a4 < MAX_GROUPS - 1) {
                ranges[n_ranges].first = a2;
                ranges[n_ranges].end = a3;
                ranges[n_ranges].group = (int)a4;
                ++n_ranges;
                ++generation;
            }
            break;
        case MARK_ENTRY:
            if (n_entries < MAX_ENTRIES) {
                entries[n_entries++] = a2 & ~(uint64_t)1; /* a Thumb address has bit 0 set */
                ++generation;
            }
            break;
        case MARK_START: counting = true; break;
        case MARK_STOP:
            counting = false;
            ++marks;
            break;
        default: break;
    }
}

static int by_cost(const void* a, const void* b) {
    const struct block* x = *(struct block* const*)a;
    const struct block* y = *(struct block* const*)b;
    return x->executed < y->executed ? 1 : x->executed > y->executed ? -1 : 0;
}

static void on_exit_(qemu_plugin_id_t id, void* userdata) {
    (void)id, (void)userdata;
    FILE* f = out_path ? fopen(out_path, "w") : stderr;
    if (!f) {
        fprintf(stderr, "zq_qemu_counter: cannot write %s\n", out_path);
        return;
    }
    fprintf(f, "marks %" PRIu64 "\n", marks);
    for (int g = 0; g < MAX_GROUPS; ++g)
        if (insns[g] || helper_insns[0][g] || helper_insns[1][g])
            fprintf(f,
                    "group %d insns %" PRIu64 " softfloat_calls %" PRIu64 " softfloat_insns %" PRIu64
                    " maths_calls %" PRIu64 " maths_insns %" PRIu64 "\n",
                    g, insns[g], helper_calls[0][g], helper_insns[0][g], helper_calls[1][g], helper_insns[1][g]);
    for (int i = 0; i < n_entries; ++i)
        if (entry_calls[i]) fprintf(f, "entry 0x%" PRIx64 " calls %" PRIu64 "\n", entries[i], entry_calls[i]);
    if (hot_blocks > 0) {
        size_t n = 0;
        for (struct block* b = blocks; b; b = b->next)
            if (b->executed) ++n;
        struct block** all = calloc(n ? n : 1, sizeof *all);
        if (all) {
            size_t i = 0;
            for (struct block* b = blocks; b; b = b->next)
                if (b->executed) all[i++] = b;
            qsort(all, n, sizeof *all, by_cost);
            for (i = 0; i < n && i < (size_t)hot_blocks; ++i)
                fprintf(f, "hot 0x%" PRIx64 " group %d insns %" PRIu64 "\n", all[i]->vaddr, all[i]->group,
                        all[i]->executed);
            free(all);
        }
    }
    if (f != stderr) fclose(f);
}

ZQ_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info, int argc, char** argv) {
    if (info->system_emulation) {
        fprintf(stderr, "zq_qemu_counter: for user-mode qemu only\n");
        return 1;
    }
    for (int i = 0; i < argc; ++i) {
        if (strncmp(argv[i], "out=", 4) == 0)
            out_path = argv[i] + 4;
        else if (strncmp(argv[i], "hot=", 4) == 0)
            hot_blocks = strtol(argv[i] + 4, NULL, 10);
        else {
            fprintf(stderr, "zq_qemu_counter: unknown argument %s (out=FILE, hot=N)\n", argv[i]);
            return 1;
        }
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, on_translate);
    qemu_plugin_register_vcpu_syscall_cb(id, on_syscall);
    qemu_plugin_register_atexit_cb(id, on_exit_, NULL);
    return 0;
}
