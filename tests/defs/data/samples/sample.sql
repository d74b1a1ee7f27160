-- Orders per customer for the last month, with their totals.
CREATE TABLE IF NOT EXISTS orders (
    id          INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customers (id),
    placed_at   TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    total       DECIMAL(10, 2) NOT NULL,
    note        VARCHAR(200)
);

/* Customers who ordered at least twice,
   biggest spenders first. */
select c.name, count(o.id) as orders, sum(o.total) as spent from customers c join orders o on o.customer_id = c.id where o.placed_at >= '2024-01-01' and o.total > 0 group by c.name having count(o.id) >= 2 order by spent desc limit 10;

INSERT INTO orders (customer_id, total, note)
VALUES (1, 19.99, 'first order'), (2, 5.00, 'it''s a gift');

UPDATE orders SET note = NULL WHERE note = '' AND id > @min_id;

SELECT COALESCE(note, 'none') AS note, "placed_at"
FROM orders
WHERE customer_id IN (SELECT id FROM customers WHERE name LIKE 'A%')
ORDER BY placed_at;

DELETE FROM orders WHERE total = 0;
DROP VIEW IF EXISTS recent_orders;
CREATE VIEW recent_orders AS
SELECT * FROM orders WHERE placed_at > CURRENT_DATE - INTERVAL '30 days';
