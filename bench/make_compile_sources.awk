# Writes the compile-speed row's program in three languages, each exactly `lines` lines: globals,
# a chain of twelve-line functions (each calling the one before), main, then declarations and
# comments. Usage: awk -v lines=60000 -v dir=OUT -f make_compile_sources.awk
function emit(lang, text) { print text > (dir "/compile." lang) }
function all(zn, lua, py) { emit("zn", zn); emit("lua", lua); emit("py", py) }
BEGIN {
    functions = 280  # about 62,000 bytes of our code, under the 64 KiB code limit
    written = 0
    for (n = 0; n < functions && written < lines; n++) {
        all("int g" n "; string s" n ", table" n "[8];",
            "g" n ", s" n ", table" n " = 0, \"\", {}",
            "g" n ", s" n ", table" n " = 0, \"\", [0] * 8")
        written++
    }
    for (n = 0; written + 15 <= lines && n < functions; n++) {
        call_zn = n > 0 ? "    k = f" (n - 1) "(k, b * 1.5);" : "    k = (int) b;"
        call_lua = n > 0 ? "    k = f" (n - 1) "(k, b * 1.5)" : "    k = math.floor(b)"
        call_py = n > 0 ? "    k = f" (n - 1) "(k, b * 1.5)" : "    k = int(b)"
        all("int f" n "(int a, float b) {", "function f" n "(a, b)", "def f" n "(a, b):")
        all("    int k, t[4];", "    local k, t = 0, {}", "    global s" n "; t = [0] * 4")
        all("    k = a * 2 + g" n " - (a % 3);", "    k = a * 2 + g" n " - (a % 3)",
            "    k = a * 2 + g" n " - (a % 3)")
        all("    if (k > 10 && b < 2.5) k = k - 1; else k++;",
            "    if k > 10 and b < 2.5 then k = k - 1 else k = k + 1 end",
            "    if k > 10 and b < 2.5: k = k - 1")
        all("    while (k > 0) { k--; t[k % 4] = k; }",
            "    while k > 0 do k = k - 1; t[k % 4] = k end", "    else: k += 1")
        all("    for (a = 0; a < 3; a++) s" n " = \"text " n "\";",
            "    for a = 0, 2 do s" n " = \"text " n "\" end",
            "    while k > 0: k -= 1; t[k % 4] = k")
        all("    if (strlen(s" n ") == 0) return -1;", "    if #s" n " == 0 then return -1 end",
            "    for a in range(3): s" n " = \"text " n "\"")
        all(call_zn, call_lua, "    if len(s" n ") == 0: return -1")
        all("    // a comment inside a function", "    -- a comment inside a function",
            call_py)
        all("    return k;", "    return k", "    return k  # a comment inside a function")
        all("}", "end", "")
        all("", "", "")
        written += 12
    }
    all("main() { f" (n - 1) "(1, 2.0); }", "f" (n - 1) "(1, 2.0)", "f" (n - 1) "(1, 2.0)")
    written++
    for (i = 0; written < lines; i++) {
        if (i % 2 == 0)
            all("int extra" i ", more" i ";", "extra" i ", more" i " = 0, 0",
                "extra" i ", more" i " = 0, 0")
        else
            all("# a comment line between declarations " i,
                "-- a comment line between declarations " i,
                "# a comment line between declarations " i)
        written++
    }
}
