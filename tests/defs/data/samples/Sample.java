/*
 * A bounded cache that drops the least recently used entry.
 */
package samples;

import java.util.LinkedHashMap;
import java.util.Map;

public class Sample<K, V> extends LinkedHashMap<K, V> {
    private static final int DEFAULT_CAPACITY = 16;
    private final int capacity;

    public Sample(int capacity) {
        super(capacity, 0.75f, true);
        this.capacity = capacity;
    }

    @Override
    protected boolean removeEldestEntry(Map.Entry<K, V> eldest) {
        return size() > capacity;
    }

    public static void main(String[] args) {
        var cache = new Sample<String, Integer>(DEFAULT_CAPACITY);
        cache.put("one", 1);
        char sep = '\t';
        String report = """
            cache size: %d
            """.formatted(cache.size());
        System.out.println(report + sep + (cache.isEmpty() ? null : "ok"));
    }
}
