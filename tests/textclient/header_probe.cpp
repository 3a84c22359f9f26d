// Built only by the test textclient_public_headers_only: a source that sees
// what velmor-shell's sources see. The public headers resolve; the shell's
// internal header must not.
#include "shell/shell.h"
#include "textclient/textclient.h"
#include "shell/shellint.h"
