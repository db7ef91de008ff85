// A qemu TCG plugin that counts the guest instructions a process executes, for
// bench/router-cost.sh. Built against the plugin header of the installed qemu-user
// (plugin API version 1) and loaded with
//   qemu-mipsel -plugin insn_count_plugin.so,out=FILE[,blocks=on] ...
// At the exit of the guest process it writes FILE:
//   instructions N                  the guest instructions executed, all threads together
// and, with blocks=on, then one line per translated block that ran:
//   ADDRESS INSNS COUNT             block start (hex), instructions in it, executions
// A block is counted whole when it starts, so a block left early through a fault counts
// the instructions after the fault too; guests fault rarely enough for that not to show.
// Counts are added atomically, so threads of the guest running at once lose none.
#include <inttypes.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <qemu-plugin.h>

QEMU_PLUGIN_EXPORT int qemu_plugin_version = QEMU_PLUGIN_VERSION;

// One translated block, by start address and length: a block translated again with the
// same start and length shares its record. Records never move once made, since the
// execution callback holds a pointer to its record.
struct Block {
  uint64_t vaddr;
  uint64_t count;      // executions, added atomically
  uint32_t insns;      // instructions in the block
  struct Block* next;  // the next record in the same hash bucket
};

enum { kBuckets = 1 << 16, kChunk = 4096 };

static struct Block* buckets[kBuckets];
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;  // guards buckets and chunks
static struct Block* chunk;  // records are carved from chunks of kChunk
static size_t chunk_used = kChunk;
static struct Block** chunks;  // every chunk, to walk the records at exit
static size_t chunk_count;

static char* out_path;
static int write_blocks;
static pid_t install_pid;  // a forked child writes no file of its own

static struct Block* NewBlock(void) {
  if (chunk_used == kChunk) {
    struct Block** grown = realloc(chunks, (chunk_count + 1) * sizeof *chunks);
    chunk = calloc(kChunk, sizeof *chunk);
    if (grown == NULL || chunk == NULL) {
      fprintf(stderr, "insn_count_plugin: out of memory\n");
      abort();
    }
    chunks = grown;
    chunks[chunk_count++] = chunk;
    chunk_used = 0;
  }
  return &chunk[chunk_used++];
}

static struct Block* FindOrAdd(uint64_t vaddr, uint32_t insns) {
  size_t bucket = (size_t)((vaddr >> 2) ^ (vaddr >> 18)) & (kBuckets - 1);
  pthread_mutex_lock(&lock);
  struct Block* block = buckets[bucket];
  while (block != NULL && (block->vaddr != vaddr || block->insns != insns)) block = block->next;
  if (block == NULL) {
    block = NewBlock();
    block->vaddr = vaddr;
    block->insns = insns;
    block->next = buckets[bucket];
    buckets[bucket] = block;
  }
  pthread_mutex_unlock(&lock);
  return block;
}

static void OnExec(unsigned int vcpu_index, void* userdata) {
  (void)vcpu_index;
  struct Block* block = userdata;
  __atomic_fetch_add(&block->count, 1, __ATOMIC_RELAXED);
}

static void OnTranslate(qemu_plugin_id_t id, struct qemu_plugin_tb* tb) {
  (void)id;
  size_t insns = qemu_plugin_tb_n_insns(tb);
  struct Block* block = FindOrAdd(qemu_plugin_tb_vaddr(tb), (uint32_t)insns);
  qemu_plugin_register_vcpu_tb_exec_cb(tb, OnExec, QEMU_PLUGIN_CB_NO_REGS, block);
}

static void OnExit(qemu_plugin_id_t id, void* userdata) {
  (void)id;
  (void)userdata;
  if (getpid() != install_pid) return;
  // Other threads of the guest may still translate while the process ends.
  pthread_mutex_lock(&lock);
  uint64_t total = 0;
  for (size_t c = 0; c < chunk_count; ++c) {
    size_t used = c + 1 == chunk_count ? chunk_used : kChunk;
    for (size_t i = 0; i < used; ++i) {
      total += __atomic_load_n(&chunks[c][i].count, __ATOMIC_RELAXED) * chunks[c][i].insns;
    }
  }
  FILE* out = fopen(out_path, "w");
  if (out == NULL) {
    pthread_mutex_unlock(&lock);
    fprintf(stderr, "insn_count_plugin: cannot write %s\n", out_path);
    return;
  }
  fprintf(out, "instructions %" PRIu64 "\n", total);
  if (write_blocks) {
    for (size_t c = 0; c < chunk_count; ++c) {
      size_t used = c + 1 == chunk_count ? chunk_used : kChunk;
      for (size_t i = 0; i < used; ++i) {
        const struct Block* block = &chunks[c][i];
        uint64_t count = __atomic_load_n(&block->count, __ATOMIC_RELAXED);
        if (count == 0) continue;
        fprintf(out, "%" PRIx64 " %" PRIu32 " %" PRIu64 "\n", block->vaddr, block->insns, count);
      }
    }
  }
  pthread_mutex_unlock(&lock);
  if (fclose(out) != 0) fprintf(stderr, "insn_count_plugin: cannot write %s\n", out_path);
}

QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info, int argc,
                                           char** argv) {
  (void)info;
  for (int i = 0; i < argc; ++i) {
    if (strncmp(argv[i], "out=", 4) == 0) {
      out_path = argv[i] + 4;
    } else if (strcmp(argv[i], "blocks=on") == 0) {
      write_blocks = 1;
    } else if (strcmp(argv[i], "blocks=off") == 0) {
      write_blocks = 0;
    } else {
      fprintf(stderr, "insn_count_plugin: unknown argument %s (out=FILE, blocks=on|off)\n",
              argv[i]);
      return -1;
    }
  }
  if (out_path == NULL || out_path[0] == '\0') {
    fprintf(stderr, "insn_count_plugin: out=FILE is required\n");
    return -1;
  }
  out_path = strdup(out_path);
  if (out_path == NULL) return -1;
  install_pid = getpid();
  qemu_plugin_register_vcpu_tb_trans_cb(id, OnTranslate);
  qemu_plugin_register_atexit_cb(id, OnExit, NULL);
  return 0;
}
