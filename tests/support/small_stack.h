// Runs work on a thread with a small stack, as a host's thread may give the
// plug-in: 1 MB, the stack of the DLL's thread in a 32-bit host.
#pragma once

#include <functional>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

constexpr size_t kHostThreadStack = 1 << 20;

// Returns when work has run to its end on the small stack.
inline void RunOnSmallStack(const std::function<void()>& work) {
#if defined(_WIN32)
  struct Start {
    static DWORD WINAPI Entry(void* argument) {
      (*static_cast<const std::function<void()>*>(argument))();
      return 0;
    }
  };
  HANDLE thread = CreateThread(nullptr, kHostThreadStack, &Start::Entry,
                               const_cast<std::function<void()>*>(&work),
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
#else
  struct Start {
    static void* Entry(void* argument) {
      (*static_cast<const std::function<void()>*>(argument))();
      return nullptr;
    }
  };
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kHostThreadStack);
  pthread_t thread;
  pthread_create(&thread, &attributes, &Start::Entry, const_cast<std::function<void()>*>(&work));
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
#endif
}
