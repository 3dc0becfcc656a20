// The few entry points of the OpenMP runtime that libimagequant calls, each parallel region run
// on the calling thread as a team of one. The quantiser is linked statically against these rather
// than against the runtime: the images it reduces are an icon's size, and one reduction enters a
// parallel region a thousand times or more (each cut of the median cut sorts in one), every entry
// and the barrier that ends it costing more than the work the runtime's threads would share.
extern "C" {

void GOMP_parallel(void (*fn)(void*), void* data, unsigned, unsigned) { fn(data); }
// Atomic updates need no lock with a single thread in the team.
void GOMP_atomic_start() {}
void GOMP_atomic_end() {}
int omp_get_max_threads() { return 1; }
int omp_get_num_threads() { return 1; }
int omp_get_thread_num() { return 0; }
}
