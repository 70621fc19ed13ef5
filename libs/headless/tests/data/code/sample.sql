-- The starred conversations with their message counts.
CREATE TABLE IF NOT EXISTS conversations (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  starred BOOLEAN DEFAULT FALSE
);

SELECT c.name, COUNT(m.id) AS messages
FROM conversations AS c
LEFT JOIN messages AS m ON m.conversation_id = c.id
WHERE c.starred = TRUE AND c.name LIKE 'Idea%'
GROUP BY c.id
ORDER BY messages DESC
LIMIT 10;
