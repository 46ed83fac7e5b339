/* Ends the session for the program's window as Windows does when the player logs off:
 * WM_QUERYENDSESSION, then, as the program agreed, WM_ENDSESSION; and once the program
 * has answered that, the program is ended (exit code 99) if it has not ended already,
 * as the system may end it then. Each message waits as long as the program takes, so
 * that a slow disk under a loaded machine makes no difference: what matters is that
 * the program saves what it must before it answers WM_ENDSESSION.
 *   end_session.exe      exit code 0, or 2 to 4 when the session could not be ended */
#include <stdio.h>
#include <windows.h>

#define AS_LONG_AS_IT_TAKES 120000

int main(void) {
  HWND window = FindWindowW(L"QUADRON", NULL);
  DWORD process_id = 0;
  HANDLE process;
  DWORD_PTR agreed = 0;
  if (window == NULL) {
    fprintf(stderr, "end_session: no window of class QUADRON\n");
    return 2;
  }
  GetWindowThreadProcessId(window, &process_id);
  process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, process_id);
  if (process == NULL) {
    fprintf(stderr, "end_session: the program's process cannot be opened\n");
    return 2;
  }
  if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, AS_LONG_AS_IT_TAKES,
                           &agreed)) {
    fprintf(stderr, "end_session: no answer to WM_QUERYENDSESSION\n");
    return 3;
  }
  if (!agreed) {
    fprintf(stderr, "end_session: the program refused to let the session end\n");
    return 4;
  }
  /* Fails when the window has gone first: the program ended on its own. */
  if (SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, AS_LONG_AS_IT_TAKES, NULL) &&
      WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process, 99);
  }
  CloseHandle(process);
  return 0;
}
