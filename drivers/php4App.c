/* The PHP host that macro scripts run in: PHP's embed library behind the seven functions the
   program loads by name. One request at a time, on the caller's thread; texts are UTF-8. */
#include <sapi/embed/php_embed.h>

#include <Zend/zend_exceptions.h>
#include <main/php_output.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#define HOST_API __attribute__((visibility("default")))

/* CPU seconds a script may take before PHP ends it, so an endless loop cannot hold the program. */
#define SCRIPT_TIME_LIMIT "2"
/* PHP's limit counts CPU time only: a script that sleeps or waits on the network would hold the
   program as long as it likes. A timer on the real clock ends it too, after this long or the
   shorter time the program asks for (`SetTimeLimit`). */
#define REAL_TIME_LIMIT_MS 2000
/* After the first signal the timer goes on knocking at this pace: a call that was interrupted
   and tried again (a read that retries once) is interrupted again. PHP waits for a socket again
   after a signal, with its whole time-out: the pace is slower than that time-out
   (SOCKET_TIMEOUT), or the knocks would keep such a wait going for ever. */
#define REAL_TIME_REPEAT_MS 1500
#define SOCKET_TIMEOUT "1"
/* A wait that a script gave a long time-out of its own is made again at every knock: after
   these knocks the timer stops, and such a wait ends at its own time-out. */
#define REAL_TIME_KNOCKS 3

static int moduleStarted = 0;
static int requestOpen = 0;
static int requestNumber = 0;
static char* output = NULL;
static size_t outputLength = 0;
static size_t outputCapacity = 0;

/* The real-time limit: a per-thread timer whose signal marks the time as up and asks the engine
   to look (EG(vm_interrupt)); the engine's interrupt hook then ends the script with a fatal
   error, as PHP's own limit does. The signal also breaks a sleep or a wait in a system call. */
static int realTimeSignal = 0;
static timer_t realTimer;
static int realTimerMade = 0;
static long realLimitMs = REAL_TIME_LIMIT_MS;
static long askedLimitMs = REAL_TIME_LIMIT_MS;
static volatile sig_atomic_t realTimeWatched = 0;
static volatile sig_atomic_t realTimeUp = 0;
static volatile sig_atomic_t knocks = 0;
static void (*interruptBefore)(zend_execute_data* executeData) = NULL;

static void realTimeExpired(int signal, siginfo_t* info, void* context) {
    (void)signal;
    (void)info;
    (void)context;
    if (!realTimeWatched) return;
    realTimeUp = 1;
    if (++knocks >= REAL_TIME_KNOCKS) {
        struct itimerspec off;
        memset(&off, 0, sizeof off);
        timer_settime(realTimer, 0, &off, NULL);
    }
    zend_atomic_bool_store_ex(&EG(vm_interrupt), true);
}

static void realTimeInterrupt(zend_execute_data* executeData) {
    if (realTimeWatched && realTimeUp) {
        realTimeWatched = 0;
        /* In the words of PHP's own limit, which the user knows from the CPU's. */
        zend_error_noreturn(E_ERROR, "Maximum execution time of %ld ms real time exceeded",
                            realLimitMs);
    }
    if (interruptBefore) interruptBefore(executeData);
}

/* Made once, on the thread that runs the scripts; 0 when the system refuses (then only PHP's own
   limit holds). */
static int makeRealTimer(void) {
    if (realTimerMade) return 1;
    realTimeSignal = SIGRTMIN + 2;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = realTimeExpired;
    action.sa_flags = SA_SIGINFO; /* no SA_RESTART: a sleep or a wait ends at the signal */
    sigemptyset(&action.sa_mask);
    if (sigaction(realTimeSignal, &action, NULL) != 0) return 0;
    struct sigevent event;
    memset(&event, 0, sizeof event);
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = realTimeSignal;
    event._sigev_un._tid = (pid_t)syscall(SYS_gettid);
    if (timer_create(CLOCK_MONOTONIC, &event, &realTimer) != 0) return 0;
    realTimerMade = 1;
    return 1;
}

static void armRealTimer(long ms) {
    if (!realTimerMade) return;
    struct itimerspec when;
    memset(&when, 0, sizeof when);
    when.it_value.tv_sec = ms / 1000;
    when.it_value.tv_nsec = (ms % 1000) * 1000000L;
    if (ms <= 0) when.it_value.tv_nsec = 1; /* no time left: ended at once */
    when.it_interval.tv_sec = REAL_TIME_REPEAT_MS / 1000;
    when.it_interval.tv_nsec = (REAL_TIME_REPEAT_MS % 1000) * 1000000L;
    realTimeUp = 0;
    knocks = 0;
    realTimeWatched = 1;
    timer_settime(realTimer, 0, &when, NULL);
}

static void disarmRealTimer(void) {
    realTimeWatched = 0;
    if (realTimerMade) {
        struct itimerspec off;
        memset(&off, 0, sizeof off);
        timer_settime(realTimer, 0, &off, NULL);
    }
    realTimeUp = 0;
}

static size_t captureOutput(const char* text, size_t length) {
    if (outputLength + length + 1 > outputCapacity) {
        size_t capacity = outputCapacity ? outputCapacity : 256;
        while (capacity < outputLength + length + 1) capacity *= 2;
        char* grown = realloc(output, capacity);
        if (!grown) return 0;
        output = grown;
        outputCapacity = capacity;
    }
    memcpy(output + outputLength, text, length);
    outputLength += length;
    output[outputLength] = 0;
    return length;
}

/* Errors go into the script's output, where the program shows them; nothing to the log. */
static void quietLog(const char* message, int syslogType) {
    (void)message;
    (void)syslogType;
}

static void setIni(const char* name, const char* value) {
    zend_string* key = zend_string_init(name, strlen(name), 0);
    zend_alter_ini_entry_chars(key, value, strlen(value), ZEND_INI_SYSTEM, ZEND_INI_STAGE_RUNTIME);
    zend_string_release(key);
}

/* Gives a text of `length` bytes the way the program asks for it: with no buffer, the length it
   needs (the text and its closing zero); with one, filled as far as it holds. */
static int copyOut(const char* text, size_t length, char* buffer, int size) {
    if (buffer && size > 0) {
        size_t n = length < (size_t)(size - 1) ? length : (size_t)(size - 1);
        memcpy(buffer, text, n);
        buffer[n] = 0;
    }
    return (int)(length + 1);
}

HOST_API int InitRequest(void) {
    if (requestOpen) {
        php_request_shutdown(NULL);
        requestOpen = 0;
    }
    outputLength = 0;
    if (output) output[0] = 0;
    if (!moduleStarted) {
        php_embed_module.ub_write = captureOutput;
        php_embed_module.log_message = quietLog;
        /* The host's settings are its own: no php.ini or extension list of the machine changes
           what a macro script does (and no shared extension is loaded into the program). */
        php_embed_module.php_ini_ignore = 1;
        if (php_embed_init(0, NULL) != SUCCESS) return -1;
        moduleStarted = 1;
        if (zend_interrupt_function != realTimeInterrupt) {
            interruptBefore = zend_interrupt_function;
            zend_interrupt_function = realTimeInterrupt;
        }
        makeRealTimer();
    } else if (php_request_startup() != SUCCESS) {
        return -1;
    }
    requestOpen = 1;
    setIni("short_open_tag", "1");
    setIni("display_errors", "1");
    setIni("html_errors", "0");
    setIni("log_errors", "0");
    askedLimitMs = REAL_TIME_LIMIT_MS;
    return ++requestNumber;
}

/* Beyond the seven functions: the real time the next script of this request may take, in
   milliseconds, when the program has less to give than the host's own limit (a macro near its
   time-out). Never more than that limit. */
HOST_API int SetTimeLimit(int request, int milliseconds) {
    if (!requestOpen || request != requestNumber) return 0;
    askedLimitMs = milliseconds < REAL_TIME_LIMIT_MS ? milliseconds : REAL_TIME_LIMIT_MS;
    if (askedLimitMs < 0) askedLimitMs = 0;
    return 1;
}

HOST_API void DoneRequest(int request) {
    if (!requestOpen || request != requestNumber) return;
    php_request_shutdown(NULL);
    requestOpen = 0;
}

HOST_API int RegisterVariable(int request, const char* name, const char* value) {
    if (!requestOpen || request != requestNumber || !name || !value) return 0;
    /* The value is data: a text given in double quotes is the text between them. */
    size_t length = strlen(value);
    if (length >= 2 && value[0] == '"' && value[length - 1] == '"') {
        ++value;
        length -= 2;
    }
    zval text;
    ZVAL_STRINGL(&text, value, length);
    zend_hash_str_update(&EG(symbol_table), name, strlen(name), &text);
    return 1;
}

HOST_API int ExecuteCode(int request, const char* code) {
    if (!requestOpen || request != requestNumber || !code) return -1;
    /* The source begins in template mode (text outside "<?" ... "?>" is output), as a file would;
       eval starts inside PHP code, so it is closed first. */
    const size_t length = strlen(code);
    char* source = malloc(length + 3);
    if (!source) return -1;
    memcpy(source, "?>", 2);
    memcpy(source + 2, code, length + 1);
    int result = 0;
    setIni("max_execution_time", SCRIPT_TIME_LIMIT);
    /* A socket wait that the signal breaks is made again, up to its own time-out: a short one
       keeps it near the script's time. */
    realLimitMs = askedLimitMs;
    setIni("default_socket_timeout", SOCKET_TIMEOUT);
    armRealTimer(realLimitMs);
    zend_try {
        result = zend_eval_stringl_ex(source, length + 2, NULL, "Makro-Script", 1) == SUCCESS;
    }
    zend_catch {
        result = 0;
    }
    zend_end_try();
    disarmRealTimer();
    zend_unset_timeout();
    free(source);
    zend_try {
        php_output_end_all();
    }
    zend_end_try();
    return result;
}

HOST_API int ExecutePHP(int request, const char* fileName) {
    if (!requestOpen || request != requestNumber || !fileName) return -1;
    FILE* file = fopen(fileName, "rb");
    if (!file) return -1;
    char* code = NULL;
    size_t length = 0;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) {
        char* grown = realloc(code, length + n + 1);
        if (!grown) break;
        code = grown;
        memcpy(code + length, chunk, n);
        length += n;
        code[length] = 0;
    }
    fclose(file);
    const int result = code ? ExecuteCode(request, code) : -1;
    free(code);
    return result;
}

HOST_API int GetResultText(int request, char* buffer, int size) {
    if (request != requestNumber) return copyOut("", 0, buffer, size);
    return copyOut(output ? output : "", outputLength, buffer, size);
}

HOST_API int GetVariable(int request, const char* name, char* buffer, int size) {
    if (!requestOpen || request != requestNumber || !name) return copyOut("", 0, buffer, size);
    zval* value = zend_hash_str_find(&EG(symbol_table), name, strlen(name));
    if (value && Z_TYPE_P(value) == IS_INDIRECT) value = Z_INDIRECT_P(value);
    if (!value) return copyOut("", 0, buffer, size);
    ZVAL_DEREF(value);
    int result = copyOut("", 0, buffer, size);
    zend_try {
        zend_string* text = zval_try_get_string(value);
        if (text) {
            result = copyOut(ZSTR_VAL(text), ZSTR_LEN(text), buffer, size);
            zend_string_release(text);
        } else {
            zend_clear_exception();
        }
    }
    zend_end_try();
    return result;
}

/* Unloading the host ends PHP, so that the next run starts it afresh. */
__attribute__((destructor)) static void unloadHost(void) {
    if (!moduleStarted) return;
    disarmRealTimer();
    if (realTimerMade) {
        timer_delete(realTimer);
        /* The handler leaves with the library: a signal still queued is dropped, not run. */
        signal(realTimeSignal, SIG_IGN);
    }
    realTimerMade = 0;
    if (zend_interrupt_function == realTimeInterrupt) zend_interrupt_function = interruptBefore;
    if (!requestOpen) php_request_startup();
    php_embed_shutdown();
    moduleStarted = 0;
    requestOpen = 0;
    free(output);
    output = NULL;
    outputLength = outputCapacity = 0;
}
