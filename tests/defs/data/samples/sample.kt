// Parses simple key=value lines into a data class.
package samples

import java.io.File

data class Entry(val key: String, val value: String)

/* Block comments /* nest */ in Kotlin. */
@JvmInline
value class Port(val number: Int)

fun parse(lines: List<String>): List<Entry> =
    lines.filter { it.isNotBlank() && !it.startsWith("#") }
        .mapNotNull { line ->
            val i = line.indexOf('=')
            if (i < 0) null else Entry(line.substring(0, i).trim(), line.substring(i + 1))
        }

fun main(args: Array<String>) {
    val text = """
        host=localhost
        port=8080
    """.trimIndent()
    val entries = parse(text.lines())
    val port = Port(entries.firstOrNull { it.key == "port" }?.value?.toInt() ?: 80)
    when {
        entries.isEmpty() -> println("nothing")
        else -> println("${entries.size} entries, port ${port.number}\n")
    }
    val big = 1_000_000L
    println(big)
}
