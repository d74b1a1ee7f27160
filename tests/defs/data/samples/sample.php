<!DOCTYPE html>
<html>
<head>
  <title><?= htmlspecialchars($title) ?></title>
  <style>
    body { margin: 0 auto; max-width: 40em; }
  </style>
</head>
<body>
<?php
declare(strict_types=1);

/* Lists the files of a folder. */
function listFiles(string $dir): array
{
    $files = [];
    foreach (scandir($dir) as $name) {
        if ($name === '.' || $name === '..') {
            continue;
        }
        $files[] = $name;
    }
    return $files;
}

$title = 'Files';
$files = listFiles(__DIR__);
?>
  <h1>Files &amp; folders</h1>
  <ul>
    <?php foreach ($files as $file): ?>
      <li><?= $file ?></li>
    <?php endforeach; ?>
  </ul>
  <script>
    console.log("<?= count($files) ?> files");
  </script>
</body>
</html>
