/* Runs programs in alternation on one input file and prints, for every run,
 * the wall time and the peak resident memory of the child.
 *
 *   measure ROUNDS INPUT PROGRAM...
 *
 * Each round runs every PROGRAM once, with standard input from INPUT and
 * standard output to /dev/null; the order is reversed every other round so
 * that no program always runs right after another. One untimed run of each
 * comes first. Output lines: "PROGRAM_INDEX WALL_NS MAXRSS_KB EXIT_STATUS CPU_NS",
 * where CPU_NS is the child's user and system time together.
 *
 * This is a small C program rather than a script because the peak memory the
 * kernel reports for a child includes what the child inherited at fork: a
 * fork from an interpreter would add the interpreter's own pages. */

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void run_once(int index, const char* input, const char* program, int report) {
  const long long start = now_ns();
  const pid_t child = fork();
  if (child < 0) {
    perror("fork");
    exit(2);
  }
  if (child == 0) {
    const int in = open(input, O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    const int err = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
      _exit(126);
    }
    execl(program, program, (char*)NULL);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) < 0) {
    perror("wait4");
    exit(2);
  }
  const long long elapsed = now_ns() - start;
  if (report) {
    const long long cpu = ((long long)usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000000LL +
                          ((long long)usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1000LL;
    printf("%d %lld %ld %d %lld\n", index, elapsed, usage.ru_maxrss,
           WIFEXITED(status) ? WEXITSTATUS(status) : -1, cpu);
  }
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s ROUNDS INPUT PROGRAM...\n", argv[0]);
    return 2;
  }
  char* end = NULL;
  const long rounds = strtol(argv[1], &end, 10);
  if (*argv[1] == '\0' || *end != '\0' || rounds < 0 || rounds > 1000000) {
    fprintf(stderr, "%s: ROUNDS must be a count, not %s\n", argv[0], argv[1]);
    return 2;
  }
  const char* input = argv[2];
  const int programs = argc - 3;
  for (int p = 0; p < programs; ++p) {
    run_once(p, input, argv[3 + p], 0);
  }
  for (long round = 0; round < rounds; ++round) {
    for (int k = 0; k < programs; ++k) {
      const int p = round % 2 == 0 ? k : programs - 1 - k;
      run_once(p, input, argv[3 + p], 1);
    }
  }
  return 0;
}
